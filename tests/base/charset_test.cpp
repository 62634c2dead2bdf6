// tests/base/charset_test.cpp -- converting catalogue texts out of code page
// 850: the sets, the fallbacks, cut texts, the kept copies, the locale's
// codeset, and a walk over the catalogue sources that fails on any byte the
// table cannot convert.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/charset.h"
#include "support/run_program.h"

namespace {

const char *name_of(charset_id cs)
{
    switch (cs) {
    case CHARSET_CP850: return "cp850";
    case CHARSET_UTF8: return "utf8";
    case CHARSET_LATIN1: return "latin1";
    case CHARSET_LATIN2: return "latin2";
    }
    return "?";
}

std::string converted(const char *src, charset_id cs)
{
    char buf[256];
    size_t n = charset_convert(buf, sizeof buf, src, cs);
    EXPECT_LT(n, sizeof buf);
    EXPECT_EQ(n, strlen(buf));
    return buf;
}

// An environment variable, put back as it was at the end of the scope.
struct env_kept {
    std::string name, value;
    bool was_set;
    explicit env_kept(const char *n) : name(n), was_set(getenv(n) != nullptr)
    {
        if (was_set)
            value = getenv(n);
    }
    ~env_kept() { was_set ? setenv(name.c_str(), value.c_str(), 1) : unsetenv(name.c_str()); }
};

}  // namespace

TEST(Charset, ConvertsEachSetAndFallsBack)
{
    static const struct {
        const char *src;
        charset_id cs;
        const char *want;
    } cases[] = {
        {"Eintr\x84ge", CHARSET_UTF8, "Eintr\xC3\xA4ge"},
        {"Eintr\x84ge", CHARSET_LATIN1, "Eintr\xE4ge"},
        {"Eintr\x84ge", CHARSET_LATIN2, "Eintr\xE4ge"},
        {"Eintr\x84ge", CHARSET_CP850, "Eintr\x84ge"},
        {"\x9A" "ber \x94" "ffnen f\x81r", CHARSET_UTF8, "\xC3\x9C" "ber \xC3\xB6" "ffnen f\xC3\xBCr"},
        {"\x8E\x99\x9A\xE1", CHARSET_LATIN1, "\xC4\xD6\xDC\xDF"},
        {"\x8E\x99\x9A\xE1", CHARSET_LATIN2, "\xC4\xD6\xDC\xDF"},
        // Characters gd's fonts lack are drawn as their letter.
        {"\x85 la carte, \x8A" "tude", CHARSET_LATIN2, "a la carte, etude"},
        {"\x85 la carte, \x8A" "tude", CHARSET_LATIN1, "\xE0 la carte, \xE8tude"},
        {"\x85 la carte", CHARSET_UTF8, "\xC3\xA0 la carte"},
        {"5\xF8", CHARSET_UTF8, "5\xC2\xB0"},
        // A byte the table does not know (a box-drawing line) never goes out raw.
        {"a\xB3z", CHARSET_UTF8, "a?z"},
        {"a\xB3z", CHARSET_LATIN1, "a?z"},
        {"a\xB3z", CHARSET_LATIN2, "a?z"},
        {"a\xB3z", CHARSET_CP850, "a\xB3z"},
        {"plain ASCII ~", CHARSET_UTF8, "plain ASCII ~"},
        {"", CHARSET_UTF8, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.src) + " to " + name_of(c.cs));
        EXPECT_EQ(converted(c.src, c.cs), c.want);
    }
}

// A cut text keeps whole characters: a UTF-8 sequence is written whole or
// not at all, and the result tells the length the whole text needs.
TEST(Charset, CutsBetweenCharacters)
{
    static const struct {
        size_t cap;
        const char *want;
    } cases[] = {
        {0, nullptr}, {1, ""}, {2, "a"}, {3, "a"}, {4, "a\xC3\xA4"}, {5, "a\xC3\xA4"},
        {6, "a\xC3\xA4\xC3\xBC"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cap);
        char buf[8];
        memset(buf, 'X', sizeof buf);
        EXPECT_EQ(charset_convert(c.cap ? buf : nullptr, c.cap, "a\x84\x81", CHARSET_UTF8), 5u);
        if (c.want != nullptr) {
            EXPECT_STREQ(buf, c.want);
        }
        if (c.cap < sizeof buf) {
            EXPECT_EQ(buf[c.cap], 'X') << "written past the capacity";
        }
    }
}

TEST(Charset, TellsWhatASetShowsAsItself)
{
    EXPECT_EQ(charset_shows("f\x81r", CHARSET_UTF8), 1);
    EXPECT_EQ(charset_shows("f\x81r", CHARSET_LATIN2), 1);
    EXPECT_EQ(charset_shows("\x85", CHARSET_LATIN1), 1);
    EXPECT_EQ(charset_shows("\x85", CHARSET_LATIN2), 0);  // drawn as its fallback
    EXPECT_EQ(charset_shows("\xB3", CHARSET_UTF8), 0);    // not in the table
    EXPECT_EQ(charset_shows("\xB3", CHARSET_CP850), 1);
    EXPECT_EQ(charset_shows("ASCII", CHARSET_LATIN2), 1);
}

// The copy of a converted text is made once and found again; a text that
// needs no conversion comes back itself.
TEST(Charset, KeepsOneCopyPerTextAndSet)
{
    static const char text[] = "Eintr\x84ge";
    const char *utf8 = charset_text(text, CHARSET_UTF8);
    const char *latin2 = charset_text(text, CHARSET_LATIN2);
    EXPECT_STREQ(utf8, "Eintr\xC3\xA4ge");
    EXPECT_STREQ(latin2, "Eintr\xE4ge");
    EXPECT_EQ(charset_text(text, CHARSET_UTF8), utf8);
    EXPECT_EQ(charset_text(text, CHARSET_LATIN2), latin2);
    EXPECT_EQ(charset_text(text, CHARSET_CP850), text);
    static const char ascii[] = "Eintraege";
    EXPECT_EQ(charset_text(ascii, CHARSET_UTF8), ascii);
    EXPECT_EQ(charset_text(nullptr, CHARSET_UTF8), nullptr);
}

TEST(Charset, FollowsOnlyUtf8AndLatin1Codesets)
{
    static const struct {
        const char *codeset;
        charset_id want;
    } cases[] = {
        {"UTF-8", CHARSET_UTF8},
        {"utf8", CHARSET_UTF8},
        {"ISO-8859-1", CHARSET_LATIN1},
        {"ISO8859-1", CHARSET_LATIN1},
        {"ISO_8859-1", CHARSET_LATIN1},
        {"ANSI_X3.4-1968", CHARSET_CP850},  // the C locale
        {"ISO-8859-15", CHARSET_CP850},
        {"ISO-8859-2", CHARSET_CP850},
        {"IBM850", CHARSET_CP850},
        {"", CHARSET_CP850},
        {nullptr, CHARSET_CP850},
        {"UTF-8-and-a-name-too-long-for-any-codeset", CHARSET_CP850},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codeset ? c.codeset : "(null)");
        EXPECT_EQ(charset_of_codeset(c.codeset), c.want);
    }
}

// The locale of the environment is read, and the program's own locale stays
// "C" in every category, so character classes and number formats do not move.
TEST(Charset, LooksAtTheLocaleWithoutKeepingIt)
{
    static const struct {
        const char *lc_all, *lang;
        charset_id want;
    } cases[] = {
        {"C", "", CHARSET_CP850},
        {"POSIX", "", CHARSET_CP850},
        {"C.UTF-8", "", CHARSET_UTF8},
        {"", "C.UTF-8", CHARSET_UTF8},           // LANG, when LC_ALL is empty
        {"C", "C.UTF-8", CHARSET_CP850},         // LC_ALL wins
        {"xx_NOWHERE.UTF-8", "", CHARSET_CP850},  // not installed: nothing known
    };
    env_kept kept[] = {env_kept("LC_ALL"), env_kept("LC_CTYPE"), env_kept("LANG")};
    unsetenv("LC_CTYPE");
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.lc_all) + " / " + c.lang);
        setenv("LC_ALL", c.lc_all, 1);
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(charset_of_environment(), c.want);
        EXPECT_STREQ(setlocale(LC_CTYPE, nullptr), "C");
        EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "C");
        EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C");
    }
}

namespace {

// The bytes of every string literal in a C++ source, escapes decoded, one
// string per literal; comments and character literals are skipped. raw
// collects bytes above 0x7F written into a literal as they are.
struct literal_scan {
    std::vector<std::string> literals;
    std::string raw;
};

int hex_value(char ch)
{
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Decodes one escape starting after the backslash at s[i]; returns the byte
// and leaves i after the escape.
int decode_escape(const std::string &s, size_t *i)
{
    char ch = s[(*i)++];
    if (ch == 'x') {
        int v = 0;
        while (*i < s.size() && hex_value(s[*i]) >= 0)
            v = v * 16 + hex_value(s[(*i)++]);
        return v;
    }
    if (ch >= '0' && ch <= '7') {
        int v = ch - '0';
        for (int k = 0; k < 2 && *i < s.size() && s[*i] >= '0' && s[*i] <= '7'; k++)
            v = v * 8 + (s[(*i)++] - '0');
        return v;
    }
    static const char simple[] = "n\nt\tr\r\\\\\"\"''a\ab\bf\fv\v??";
    for (size_t k = 0; k + 1 < sizeof simple; k += 2)
        if (simple[k] == ch)
            return (unsigned char)simple[k + 1];
    ADD_FAILURE() << "unknown escape \\" << ch;
    return '?';
}

literal_scan scan_literals(const std::string &s)
{
    literal_scan out;
    size_t i = 0;
    while (i < s.size()) {
        if (s.compare(i, 2, "//") == 0) {
            i = s.find('\n', i);
            if (i == std::string::npos) break;
        } else if (s.compare(i, 2, "/*") == 0) {
            i = s.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
        } else if (s[i] == '\'') {
            for (i++; i < s.size() && s[i] != '\''; i++)
                if (s[i] == '\\') i++;
            i++;
        } else if (s[i] == '"') {
            std::string lit;
            for (i++; i < s.size() && s[i] != '"';) {
                if (s[i] == '\\') {
                    i++;
                    lit += (char)decode_escape(s, &i);
                } else {
                    if ((unsigned char)s[i] >= 0x80) out.raw += s[i];
                    lit += s[i++];
                }
            }
            i++;
            out.literals.push_back(lit);
        } else {
            i++;
        }
    }
    return out;
}

std::vector<std::string> sources_of(const std::string &lang)
{
    std::vector<std::string> files;
    for (const auto &e : std::filesystem::directory_iterator(std::string(SOURCE_DIR) + "/src/lang/" + lang))
        if (e.path().extension() == ".cpp")
            files.push_back(e.path().string());
    return files;
}

}  // namespace

TEST(CatalogueScan, DecodesLiteralsAsTheCompilerDoes)
{
    literal_scan s = scan_literals(
        "// \"not a literal\" \xC3\xA4\n"
        "const char *a = \"Eintr\\x84ge\"; /* \"nor this\" */ char c = '\"';\n"
        "const char *b = \"\\x9A\" \"ber\", *o = \"\\204\\t\\\"\";\n");
    ASSERT_EQ(s.literals.size(), 4u);
    EXPECT_EQ(s.literals[0], "Eintr\x84ge");
    EXPECT_EQ(s.literals[1], "\x9A");
    EXPECT_EQ(s.literals[2], "ber");
    EXPECT_EQ(s.literals[3], "\x84\t\"");
    EXPECT_EQ(s.raw, "");
    EXPECT_EQ(scan_literals("x = \"f\xC3\xBCr\";").raw, "\xC3\xBC");
}

// Every byte above 0x7F in the German catalogue must be a character of the
// table, shown as itself on UTF-8 pages and terminals and on Latin-1
// terminals; graphs may fall back to a letter. A text added with a new
// character fails here until the table has it. The catalogue is escaped
// code page 850: a raw byte in a literal would be a re-encoded text.
TEST(CatalogueScan, GermanCatalogueHoldsOnlyCharactersTheTableConverts)
{
    std::vector<std::string> files = sources_of("german");
    ASSERT_FALSE(files.empty());
    size_t high = 0;
    for (const std::string &f : files) {
        SCOPED_TRACE(f);
        literal_scan s = scan_literals(read_file(f));
        EXPECT_EQ(s.raw, "") << "bytes above 0x7F written unescaped";
        for (const std::string &lit : s.literals) {
            for (char c : lit)
                high += (unsigned char)c >= 0x80;
            EXPECT_TRUE(charset_shows(lit.c_str(), CHARSET_UTF8)) << lit;
            EXPECT_TRUE(charset_shows(lit.c_str(), CHARSET_LATIN1)) << lit;
            char buf[512];
            EXPECT_LT(charset_convert(buf, sizeof buf, lit.c_str(), CHARSET_LATIN2), sizeof buf);
            EXPECT_EQ(strchr(buf, '?') == nullptr, strchr(lit.c_str(), '?') == nullptr) << lit;
        }
    }
    EXPECT_GE(high, 40u) << "the scan missed the catalogue's umlauts";
}

// The English catalogue is ASCII, so converting it changes nothing and the
// English build writes what it always wrote.
TEST(CatalogueScan, EnglishCatalogueIsAscii)
{
    std::vector<std::string> files = sources_of("english");
    ASSERT_FALSE(files.empty());
    for (const std::string &f : files) {
        SCOPED_TRACE(f);
        literal_scan s = scan_literals(read_file(f));
        EXPECT_GT(s.literals.size(), 10u);
        for (const std::string &lit : s.literals)
            for (char c : lit)
                EXPECT_LT((unsigned char)c, 0x80) << lit;
    }
}
