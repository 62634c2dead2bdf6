// tests/tally/country_test.cpp -- country keys, table order, site lookup and
// the English descriptions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tally/country.h"

// Entry 0, the 9 generic domains and the 243 original two-letter codes, "ad"
// to "zw"; the codes added since follow them.
enum { OLD_ROWS = 253 };

// Checks how a country code becomes a key, how the table is ordered, and how site names and
// database codes find their row. The lookups are compared with this helper, which searches the
// code strings one by one and needs no keys; it gives -1 for a code in no row. The code "" belongs
// to row 0, so "" as an expected code means that the lookup found no country. Tests that read ctry
// call init_countries first, which fills in keys and texts.
static int entry_of_code(const char *code)
{
    for (int i = 0; i < COUNTRY_ROWS; i++)
        if (strcmp(ctry_code[i], code) == 0) return i;
    return -1;
}

// Each character counts as its value minus 96, the last one unshifted and each one before it
// shifted five bits further. So "de" is 4 * 32 + 5 = 133, and "com" is 3 * 1024 + 15 * 32 + 13 =
// 3565.
TEST(CountryKey, ReadsCodeAsBase32WithWrapAround)
{
    static const struct { const char *text; uint32_t want; } cases[] = {
        {"de", 133},          {"com", 3565},  {"nato", 460431}, {"", 0},
        {"zw", 855},          {"ad", 36},
        {"a```````", 8},      // eighth character from the end: shift 35 mod 32 = 3
        {"d````de", 133},     // 4 << 30 wraps to 0 at 32 bits
        {"A", 0xFFFFFFE1u},   // 'A' - 96 = -31
        {"\xff", 0xFFFFFF9Fu}, // signed byte: -1 - 96 = -97
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ctry_idx(c.text), c.want);
    }
}

TEST(CountryTable, CodesInTableOrder)
{
    static const char *const head[] = {"", "com", "edu", "gov", "int", "mil",
                                       "net", "org", "arpa", "nato", "ad", "ae"};
    for (int i = 0; i < (int)(sizeof head / sizeof head[0]); i++)
        EXPECT_STREQ(ctry_code[i], head[i]) << "entry " << i;
    // The 243 old codes end at entry 252; the codes added since follow them,
    // so ties between the old entries keep their order.
    static const char *const old_tail[] = {"yu", "za", "zm", "zr", "zw"};
    // Entries 248 to 252.
    for (int i = 0; i < 5; i++)
        EXPECT_STREQ(ctry_code[OLD_ROWS - 5 + i], old_tail[i]) << "entry " << OLD_ROWS - 5 + i;
    static const char *const added[] = {"ac", "ax", "bl", "bq", "cd", "cw", "eu", "gg", "im",
                                        "je", "me", "mf", "ps", "rs", "ss", "sx", "tl", "xk"};
    // 253 + 18 = 271 rows. The check must stop the test on failure, because the loop below indexes
    // added by i - 253.
    ASSERT_EQ(COUNTRY_ROWS, OLD_ROWS + (int)(sizeof added / sizeof added[0]));
    for (int i = OLD_ROWS; i < COUNTRY_ROWS; i++)
        EXPECT_STREQ(ctry_code[i], added[i - OLD_ROWS]) << "entry " << i;

    // Entry 10, "ad", is the first two-letter code; the entries before it have other lengths.
    for (int i = 10; i < COUNTRY_ROWS; i++) {
        SCOPED_TRACE(i);
        const char *c = ctry_code[i];
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(strlen(c), 2u);
        EXPECT_TRUE(c[0] >= 'a' && c[0] <= 'z' && c[1] >= 'a' && c[1] <= 'z') << c;
        // Entry 10 would be compared with "nato", and entry 253, "ac", with "zw"; both start a new
        // block.
        if (i > 10 && i != OLD_ROWS) {  // alphabetical within each block
            EXPECT_LT(strcmp(ctry_code[i - 1], c), 0) << ctry_code[i - 1] << " " << c;
        }
        // The order check rules out doubles within a block only; a code could still stand once in
        // each block, so all pairs are compared.
        for (int j = 10; j < i; j++)
            EXPECT_STRNE(ctry_code[j], c) << "entries " << j << " and " << i;
    }
}

TEST(CountryTable, InitSetsKeysTextsAndZeroesCounters)
{
    // Every field gets a wrong value first, so that a field init_countries leaves out is noticed.
    for (country_code &e : ctry) {
        e.count = 7;
        e.files = 3;
        e.xfer = 99.0;
        e.idx = 1;
    }
    init_countries();
    for (int i = 0; i < COUNTRY_ROWS; i++) {
        SCOPED_TRACE(ctry_code[i]);
        EXPECT_EQ(ctry[i].idx, ctry_idx(ctry_code[i]));
        // This compares addresses, not text: the row must point at the string in country_desc
        // itself.
        EXPECT_EQ(ctry[i].desc, country_desc[i]);
        EXPECT_EQ(ctry[i].count, 0u);
        EXPECT_EQ(ctry[i].files, 0u);
        EXPECT_EQ(ctry[i].xfer, 0.0);
    }
}

TEST(CountryLookup, SiteToEntry)
{
    // 60 + 3 = 63 characters, all but the last three in the first label; the other name has its 61
    // characters in the last label, which is the one looked up.
    const std::string name63 = std::string(60, 'a') + ".de";
    const std::string long_label = "x." + std::string(61, 'z');
    // A name needs a dot before its last label, so "de" alone finds nothing, and a dot at the end
    // leaves an empty label. Capitals are not folded: the key of "DE" differs from that of "de".
    static const struct { const char *name; const char *code; } cases[] = {
        {"x.de", "de"},          {"a.b.de", "de"},       {"x.DE", ""},
        {"a.b.COM", ""},         {"192.168.1.1", ""},    {"localhost", ""},
        {"de", ""},              {"example.de.", ""},    {"x.arpa", "arpa"},
        {"x.nato", "nato"},      {"x.uk", "uk"},         {"x.gb", "gb"},
        {"x.xy", ""},            {"host.9de", ""},       {"", ""},
        {"x.0````de", ""},       // a leading digit decides, though the key is that of "de"
        {"www.example.com", "com"}, {"x.ad", "ad"},      {"x.zw", "zw"},
        {".", ""},               {"x.d````de", "de"},    // keys coincide by wrap-around
        {name63.c_str(), "de"},  {long_label.c_str(), ""},
        {"www.example.rs", "rs"}, {"x.eu", "eu"},        {"x.me", "me"},
        {"x.cd", "cd"},          {"x.ac", "ac"},         {"x.RS", ""},
    };
    init_countries();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ctry_of_site(c.name), entry_of_code(c.code));
    }
}

TEST(CountryLookup, DatabaseCodeToEntry)
{
    // Unlike site names, these codes match in either case, but only with exactly two letters: "D"
    // and "DEU" find nothing, and neither does "A1".
    static const struct { const char *code; const char *entry; } cases[] = {
        {"DE", "de"}, {"de", "de"}, {"Fr", "fr"}, {"RS", "rs"}, {"XK", "xk"},
        {"GB", "gb"},  // the ISO code's own row, "Great Britain (UK)"
        {"UK", "uk"}, {"EU", "eu"},
        {"AP", ""},   // a region code in no row
        {"A1", ""}, {"D", ""}, {"DEU", ""}, {"", ""}, {"CO", "co"}, {"CC", "cc"},
        {"ZZ", ""},
    };
    init_countries();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ctry_of_code(c.code), entry_of_code(c.entry));
    }
    // No code at all counts as unknown.
    EXPECT_EQ(ctry_of_code(nullptr), 0);
}

// If two codes shared a key, one of them would come back with the other's row, so this also shows
// that the keys keep all rows apart. Row 0 is left out, having no code to put after the dot.
TEST(CountryLookup, EveryCodeFindsItsOwnEntry)
{
    init_countries();
    for (int i = 1; i < COUNTRY_ROWS; i++) {
        std::string name = std::string("host.") + ctry_code[i];
        EXPECT_EQ(ctry_of_site(name.c_str()), i) << name;
    }
}

TEST(CountryText, EnglishFixedTexts)
{
    static const struct { const char *code; const char *text; } rows[] = {
        {"", "Unresolved/Unknown"},
        {"com", "US Commercial"},
        {"edu", "US Educational"},
        {"gov", "US Government"},
        {"int", "International (int)"},
        {"mil", "US Military"},
        {"net", "Network"},
        {"org", "Non-Profit Organization"},
        {"arpa", "Old style Arpanet (arpa)"},
        {"nato", "Nato field (nato)"},
        {"cc", "Cocos (Keeling) Islands"},
        {"ci", "Cote D'Ivoire (Ivory Coast)"},
        {"cs", "Czechoslovakia (former)"},
        {"fk", "Falkland Islands (Malvinas)"},
        {"fx", "France, Metropolitan"},
        {"gb", "Great Britain (UK)"},
        {"gs", "S. Georgia and S. Sandwich Isls."},
        {"hr", "Croatia (Hrvatska)"},
        {"kp", "Korea (North)"},
        {"kr", "Korea (South)"},
        {"nt", "Neutral Zone"},
        {"nz", "New Zealand (Aotearoa)"},
        {"su", "USSR (former)"},
        {"tp", "East Timor"},
        {"ug", "Uganda"},
        {"uk", "United Kingdom"},
        {"um", "US Minor Outlying Islands"},
        {"us", "United States"},
        {"va", "Vatican City State (Holy See)"},
        {"vg", "Virgin Islands (British)"},
        {"vi", "Virgin Islands (U.S.)"},
        {"yu", "Yugoslavia"},
        {"zr", "Zaire"},
        {"de", "Germany"},
        {"at", "Austria"},
        {"ru", "Russian Federation"},
        {"vn", "Viet Nam"},
        {"sh", "St. Helena"},
        {"an", "Netherlands Antilles"},
        {"ac", "Ascension Island"},
        {"ax", "Aland Islands"},
        {"cd", "Congo (Democratic Republic)"},
        {"cw", "Curacao"},
        {"eu", "European Union"},
        {"me", "Montenegro"},
        {"ps", "Palestine"},
        {"rs", "Serbia"},
        {"ss", "South Sudan"},
        {"tl", "Timor-Leste"},
        {"xk", "Kosovo"},
    };
    init_countries();
    for (const auto &r : rows) {
        SCOPED_TRACE(r.code);
        int i = entry_of_code(r.code);
        // A code in no row gives -1, which must not reach the index below.
        ASSERT_GE(i, 0);
        EXPECT_STREQ(ctry[i].desc, r.text);
    }
}

TEST(CountryText, EveryEnglishRowIsPrintableAscii)
{
    // The length is settled first, as the loop relies on a text for each of the rows.
    ASSERT_EQ(sizeof country_desc / sizeof country_desc[0], 271u);
    for (int i = 0; i < COUNTRY_ROWS; i++) {
        SCOPED_TRACE(ctry_code[i]);
        // A null must end the test, since the next lines read through the pointer.
        ASSERT_NE(country_desc[i], nullptr);
        EXPECT_NE(country_desc[i][0], '\0');
        for (const char *p = country_desc[i]; *p != '\0'; p++)
            EXPECT_TRUE(*p >= 0x20 && *p <= 0x7e) << country_desc[i];
    }
}
