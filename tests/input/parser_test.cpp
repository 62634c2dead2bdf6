// tests/input/parser_test.cpp -- splitting log lines into log_rec, the cut
// fields and their warnings, and the escape decoding.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/say.h"
#include "base/settings.h"
#include "input/logrec.h"
#include "lang/lang.h"
#include "record/record_feed.h"

// Hands a line to the parser the way the record loop does.
static int parse_line(const std::string &line)
{
    // Calls parse_record directly, so these tests need no log format to be set. Everything it
    // finds is left in the global log_rec, which the next call overwrites.
    load_line(line);
    return parse_record();
}

// The bracket counts as the first character, which puts the slash at index 3, where the parser
// looks for it before it accepts a date.
static const char *const DATE = "[23/Dec/1998:14:07:59 -0500]";

// The start of a line up to the blank behind the date. Used alone it is itself a case: a line that
// ends before its request.
static std::string head(const char *host = "a.b.de")
{
    return std::string(host) + " - - " + DATE + " ";
}

// One line and what it must leave in log_rec. Host and request are compared for rejected lines
// too; the code, size, referrer and agent count only when ok is 1.
struct parse_case {
    const char *name;
    std::string line;
    int ok;
    const char *host, *url;
    int code;
    uint64_t size;
    const char *refer, *agent;
};

TEST(ParseRecord, SplitsFieldsOrRejectsLine)
{
    reset_settings();
    verbose = 0;
    const std::string req = "\"GET /dir/index.html HTTP/1.0\"";
    // An empty field still takes its place: in "two blanks" the code is empty and reads as 0, so
    // 200 becomes the size. An unclosed quote, bracket or parenthesis swallows the rest of the
    // line. In the agent, the last field, that still gives a record; in the request or the date,
    // the fields behind it are missing and the line is rejected.
    const parse_case cases[] = {
        {"clf without referrer and agent", head() + req + " 200 1043\n", 1, "a.b.de", req.c_str(),
         200, 1043, "", ""},
        {"combined", head() + req + " 200 1043 \"-\" \"Mozilla/4.04 [en] (X11; I; Linux)\"\n", 1,
         "a.b.de", req.c_str(), 200, 1043, "\"-\"", "\"Mozilla/4.04 [en] (X11; I; Linux)\""},
        {"size dash", head() + req + " 304 -\n", 1, "a.b.de", req.c_str(), 304, 0, "", ""},
        {"size of 64 bits", head() + req + " 200 5000000000\n", 1, "a.b.de", req.c_str(), 200,
         5000000000ULL, "", ""},
        {"no line feed", head() + req + " 200 7", 1, "a.b.de", req.c_str(), 200, 7, "", ""},
        {"parenthesised agent without quotes", head() + req + " 200 1 \"-\" (X11; I; Linux)\n", 1,
         "a.b.de", req.c_str(), 200, 1, "\"-\"", "(X11; I; Linux)"},
        {"unbalanced parenthesis joins the rest", head() + req + " 200 1 \"r\" (X11 a b\n", 1,
         "a.b.de", req.c_str(), 200, 1, "\"r\"", "(X11 a b"},
        {"brackets inside quotes do not count", head() + "\"GET /[a (b\" 200 1 \"r\" \"x\"\n", 1,
         "a.b.de", "\"GET /[a (b\"", 200, 1, "\"r\"", "\"x\""},
        {"extra field before the date", "h - - extra " + std::string(DATE) + " " + req + " 200 1\n",
         1, "h", req.c_str(), 200, 1, "", ""},
        {"text after the agent ignored", head() + req + " 200 1 \"r\" \"a\" \"more\"\n", 1,
         "a.b.de", req.c_str(), 200, 1, "\"r\"", "\"a\""},
        {"NUL byte ends the line", head() + req + " 200 1" + std::string(1, '\0') + " \"r\"\n", 1,
         "a.b.de", req.c_str(), 200, 1, "", ""},
        {"tab is not a blank", head("a\tb") + req + " 200 1\n", 1, "a\tb", req.c_str(), 200, 1,
         "", ""},
        {"two blanks leave an empty code field", head() + req + "  200\n", 1, "a.b.de",
         req.c_str(), 0, 200, "", ""},
        {"empty line", "\n", 0, "", "", 0, 0, "", ""},
        {"no bracket", "a.b.de - - 23/Dec/1998 " + req + " 200 1\n", 0, "a.b.de", "", 0, 0, "",
         ""},
        {"fourth date character not a slash",
         "h - - [23-Dec-1998:14:07:59 -0500] " + req + " 200 1\n", 0, "h", "", 0, 0, "", ""},
        {"request without quote", head() + "GET / HTTP/1.0 200 1\n", 0, "a.b.de", "GET", 0, 0, "",
         ""},
        {"line ends after the date", head(), 0, "a.b.de", "", 0, 0, "", ""},
        {"line ends after the request", head() + req + "\n", 0, "a.b.de", req.c_str(), 0, 0, "",
         ""},
        {"unbalanced quote joins the rest", head() + "\"GET / HTTP/1.0 200 1\n", 0, "a.b.de",
         "\"GET / HTTP/1.0 200 1", 0, 0, "", ""},
        {"unbalanced bracket joins the rest", "h - - [23/Dec/1998:14:07:59 " + req + " 200 1\n", 0,
         "h", "", 0, 0, "", ""},
        {"NUL byte in the host", std::string("a") + '\0' + " - - " + DATE + " " + req + " 200 1\n",
         0, "a", "", 0, 0, "", ""},
    };
    for (const parse_case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(parse_line(c.line), c.ok);
        EXPECT_STREQ(log_rec.hostname, c.host);
        // A rejected line keeps the fields read before the fault was met: a request without its
        // quote leaves "GET" here, while a line refused at its date leaves the request empty.
        EXPECT_STREQ(log_rec.url, c.url);
        if (c.ok) {
            EXPECT_STREQ(log_rec.datetime, DATE);
            EXPECT_EQ(log_rec.resp_code, c.code);
            EXPECT_EQ(log_rec.xfer_size, c.size);
            EXPECT_STREQ(log_rec.refer, c.refer);
            EXPECT_STREQ(log_rec.agent, c.agent);
        }
    }
}

TEST(ParseRecord, EveryLineStartsFromEmptyFields)
{
    reset_settings();
    verbose = 0;
    ASSERT_EQ(parse_line(head() + "\"GET /\" 200 9 \"ref\" \"agent\"\n"), 1);
    // This line has no referrer or agent and a dash for its size, so 9, "ref" or "agent" showing
    // up below could only come from the line before.
    ASSERT_EQ(parse_line(head("h2") + "\"GET /x\" 404 -\n"), 1);
    EXPECT_STREQ(log_rec.hostname, "h2");
    EXPECT_EQ(log_rec.xfer_size, 0u);
    EXPECT_STREQ(log_rec.refer, "");
    EXPECT_STREQ(log_rec.agent, "");
}

// A date too short to hold the fourth character must not borrow it from the
// line before.
TEST(ParseRecord, ShortDateAfterLongOneIsRejected)
{
    reset_settings();
    verbose = 0;
    ASSERT_EQ(parse_line(head() + "\"GET /\" 200 1\n"), 1);
    EXPECT_EQ(parse_line("h - - [] \"GET /\" 200 1\n"), 0);
    // Three characters, so index 3 is the terminator and not a slash.
    EXPECT_EQ(parse_line("h - - [2] \"GET /\" 200 1\n"), 0);
    // Accepted although the date is not complete: the parser checks only the slash, and whether
    // the date can be read is not decided here.
    EXPECT_EQ(parse_line("h - - [01/Dec] \"GET /\" 200 1\n"), 1);
    EXPECT_STREQ(log_rec.datetime, "[01/Dec]");
}

// The lengths are those of the stored fields after the cut, and err is the exact text on stderr,
// empty where nothing may be written.
struct cut_case {
    const char *name;
    std::string line;
    int debug;
    size_t host_len, url_len, refer_len, agent_len;
    std::string err;
};

TEST(ParseRecord, CutsLongFieldsWithWarning)
{
    // The lengths in the names include the quotes, 1198 + 2 = 1200 for this referrer, because the
    // quotes are stored and take up room as well.
    const std::string host64(64, 'h'), ref1200 = "\"" + std::string(1198, 'r') + "\"";
    const std::string ref1023 = "\"" + std::string(1021, 'r') + "\"";
    const std::string agent100 = "\"" + std::string(98, 'a') + "\"";
    const std::string url200 = "\"GET /" + std::string(194, 'u') + "\"";
    const std::string date40 = "[23/Dec/1998:14:07:59 -0500 and_more_text]";
    const std::string req = "\"GET /\"";
    // The host is tried on both sides of its limit, 63 kept and 64 cut. The referrer of 1023 just
    // fills its storage with the line feed right behind it, which must not be counted as part of
    // the field. With debug the warning also shows the field uncut, and the agent is cut without a
    // word even then.
    const cut_case cases[] = {
        {"host of 63 kept", std::string(63, 'h') + " - - " + DATE + " " + req + " 200 1\n", 0, 63,
         7, 0, 0, ""},
        {"host of 64", host64 + " - - " + DATE + " " + req + " 200 1\n", 0, 63, 7, 0, 0,
         "Warning: Truncating oversized hostname (test.log:5)\n"},
        {"host of 64 with debug", host64 + " - - " + DATE + " " + req + " 200 1\n", 1, 63, 7, 0, 0,
         "Warning: Truncating oversized hostname (test.log:5): " + host64 + "\n"},
        {"request of 200", head("h") + url200 + " 200 1\n", 0, 1, 127, 0, 0,
         "Warning: Truncating oversized request field (test.log:5)\n"},
        {"date of 42", "h - - " + date40 + " " + req + " 200 1\n", 1, 1, 7, 0, 0,
         "Warning: Truncating oversized date field (test.log:5): " + date40 + "\n"},
        {"referrer of 1200", head("h") + req + " 200 1 " + ref1200 + "\n", 0, 1, 7, 1023, 0,
         "Warning: Truncating oversized referrer field (test.log:5)\n"},
        {"referrer of 1023 before the line feed", head("h") + req + " 200 1 " + ref1023 + "\n", 0,
         1, 7, 1023, 0, ""},
        {"agent of 100 cut silently", head("h") + req + " 200 1 \"-\" " + agent100 + "\n", 1, 1, 7,
         3, 63, ""},
    };
    for (const cut_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both resets are needed for each case: one restores the settings, the other the message
        // counts. debug_mode is set after them, or it would be lost again.
        reset_settings();
        say_record_reset();
        say_log = "test.log";
        say_line = 5;
        debug_mode = c.debug;
        testing::internal::CaptureStderr();
        int ok = parse_line(c.line);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(strlen(log_rec.hostname), c.host_len);
        EXPECT_EQ(strlen(log_rec.url), c.url_len);
        EXPECT_EQ(strlen(log_rec.refer), c.refer_len);
        EXPECT_EQ(strlen(log_rec.agent), c.agent_len);
        EXPECT_EQ(err, c.err);
    }
    // The kept part is the field's start.
    EXPECT_EQ(std::string(log_rec.agent), agent100.substr(0, 63));
}

TEST(ParseRecord, WarningsFollowVerboseAndStopAfterTen)
{
    // Each kind of message about log records is written at most ten times
    // in a run (every time with debug_mode), not at all with verbose 1, and
    // the end of the run says how many of each there were.
    const std::string line = std::string(70, 'h') + " - - " + DATE + " \"GET /\" 200 1\n";
    const std::string cut_request = head("h") + "\"GET /" + std::string(194, 'u') + "\" 200 1\n";
    // With verbose 1 nothing is written but the messages are still counted, so the summary names
    // both kinds; with 0 it is silent too. Exactly ten warnings were all shown and need no
    // summary. Of twelve, ten are shown and the summary tells the rest. debug_mode lifts the limit
    // and writes them even with verbose 1.
    static const struct {
        int verbose, debug, times;
        int shown;                // hostname warnings written
        const char *summary;      // what say_record_summary writes
    } cases[] = {
        {0, 0, 12, 0, ""},
        {1, 0, 12, 0, "Warning: Truncating oversized hostname: 12 in all\n"
                      "Warning: Truncating oversized request field: 1 in all\n"},
        {2, 0, 3, 3, ""},
        {2, 0, 10, 10, ""},
        {2, 0, 12, 10, "Warning: Truncating oversized hostname: 12 in all, 10 shown\n"},
        {1, 1, 12, 12, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.verbose << c.debug << " " << c.times);
        reset_settings();
        // The counts outlast a call of the parser, so each row has to begin from none.
        say_record_reset();
        verbose = c.verbose;
        debug_mode = c.debug;
        say_log = "access.log";
        testing::internal::CaptureStderr();
        for (int i = 0; i < c.times; i++) {
            say_line = (uint64_t)i + 1;
            parse_line(line);
            // Sent once, on the fifth pass, while say_line is still 5. Runs of three lines do not
            // reach it.
            if (i == 4)
                parse_line(cut_request);  // another kind, counted apart
        }
        std::string err = testing::internal::GetCapturedStderr();
        std::string want;
        for (int i = 0; i < c.shown; i++) {
            want += "Warning: Truncating oversized hostname (access.log:" + std::to_string(i + 1) + ")";
            want += c.debug ? ": " + std::string(70, 'h') + "\n" : "\n";
            // The request warning belongs right behind the fifth hostname warning. In the run of
            // twelve it must not use up one of the ten hostname warnings.
            if (i == 4)
                want += c.debug ? "Warning: Truncating oversized request field (access.log:5): "
                                  "\"GET /" + std::string(194, 'u') + "\"\n"
                                : "Warning: Truncating oversized request field (access.log:5)\n";
        }
        EXPECT_EQ(err, want);
        testing::internal::CaptureStderr();
        // Captured apart from the warnings, because the summary is written only when asked for. It
        // reads the counts, so it has to come before the next reset.
        say_record_summary(msg_in_all, msg_shown);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.summary);
    }
    // Leaves no counts behind that would silence warnings in a later test.
    say_record_reset();
}

TEST(FmtLogrec, SeparatesAtBlanksOutsideQuotesBracketsAndParentheses)
{
    // Brackets nest, so "[a [b] c]" stays one field until the outer one closes. Two blanks in a
    // row leave an empty field between them, and a tab does not separate.
    static const struct { const char *in, *want; } cases[] = {
        {"a b  c", "a|b||c"},
        {"\"a b\" [c d] (e f)", "\"a b\"|[c d]|(e f)"},
        {"[a [b] c] d", "[a [b] c]|d"},
        {"] a ) b", "]|a|)|b"},           // closing at depth 0 changes nothing
        {"\"[\" a \"(\" b", "\"[\"|a|\"(\"|b"},  // inside quotes they do not count
        {"a\tb", "a\tb"},
        {"\"a b", "\"a b"},
    };
    // The walk ends at the terminator: a blank behind it stays.
    memcpy(buffer, "a b\0c d", 8);
    // The length covers the text behind the NUL as well, so it is the NUL and not the length that
    // has to stop the walk. The blank at index 5 must still be there.
    buffer_len = 7;
    fmt_logrec();
    EXPECT_EQ(std::string(buffer, 7), std::string("a\0b\0c d", 7));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        size_t len = strlen(c.in);
        // The terminator is copied too; without it the walk could run on into what an earlier line
        // left in buffer.
        memcpy(buffer, c.in, len + 1);
        buffer_len = len;
        fmt_logrec();
        std::string got(buffer, len);
        // Makes the separators visible and comparable as "|", a character none of the inputs
        // contains.
        for (char &ch : got)
            if (ch == '\0') ch = '|';
        EXPECT_EQ(got, c.want);
    }
}

TEST(Unescape, DecodesOnlyPrintableEscapes)
{
    // A missing or wrong digit counts as 0: "%7" is read as 70, "p", and "%2g" as 20, a blank.
    // Values below the blank or above 7F stay escaped, and 7F becomes "_". The text is decoded
    // once, so "%2541" ends as "%41". In "%%41" the first "%" gives 04 and is kept alone, so that
    // the second can still decode to "A".
    static const struct { const char *in, *want; } cases[] = {
        {"%7E", "~"},         {"%2f", "/"},          {"%41%42", "AB"},     {"%7F", "_"},
        {"%0A", "%0A"},       {"%C3%A9", "%C3%A9"},  {"a%", "a%"},         {"a%2", "a "},
        {"%25", "%"},         {"%2541", "%41"},      {"%%41", "%A"},       {"%2g", " "},
        {"%7", "p"},          {"/a%20b", "/a b"},    {"%", "%"},           {"", ""},
        {"%8A", "%8A"},       {"%1F", "%1F"},        {"%20%", " %"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        // unescape works in place, so the literal has to be copied into an array it may write to.
        char text[32];
        snprintf(text, sizeof text, "%s", c.in);
        // The return value is the pointer passed in, not a new string, so there is nothing to
        // free; a null pointer comes back as null.
        EXPECT_EQ(unescape(text), text);
        EXPECT_STREQ(text, c.want);
    }
    EXPECT_EQ(unescape(nullptr), nullptr);
}

TEST(FromHex, DigitValues)
{
    // Anything that is no digit gives 0, the same as '0', so a caller cannot tell them apart. '/'
    // and ':' stand directly beside the decimal digits and 'g' and 'G' behind the letters, where a
    // range check off by one would show. '\xff' is negative where char is signed.
    static const struct { char c; int want; } cases[] = {
        {'0', 0}, {'9', 9}, {'a', 10}, {'A', 10}, {'f', 15}, {'F', 15},
        {'g', 0}, {'G', 0}, {'/', 0}, {':', 0},  {'\0', 0}, {'\xff', 0},
    };
    for (const auto &c : cases) {
        // The cast through unsigned char prints '\xff' as 255 on platforms with a signed char too.
        SCOPED_TRACE((int)(unsigned char)c.c);
        EXPECT_EQ(from_hex(c.c), c.want);
    }
}
