// tests/tally/country_de_test.cpp -- the German descriptions of the country table.
#include <gtest/gtest.h>

#include <cstring>

#include "tally/country.h"

// Checks the German country texts: a choice of rows word for word, then the form of the whole
// table. This helper finds a row by comparing code strings one after the other, apart from the key
// lookup of the program, and gives -1 for a code in no row. init_countries has to run before ctry
// is read, as it fills in the descriptions.
static int entry_of_code(const char *code)
{
    for (int i = 0; i < COUNTRY_ROWS; i++)
        if (strcmp(ctry_code[i], code) == 0) return i;
    return -1;
}

TEST(CountryTextDe, GermanFixedTexts)
{
    // Rows are named by code and not by number, so the list does not depend on table order.
    // Umlauts are spelled with two letters, as in "Oesterreich".
    static const struct { const char *code; const char *text; } rows[] = {
        {"", "Unbekannte Adressen"},
        {"com", "Firmen (COM)"},
        {"edu", "USA-Univers./Schulen"},
        {"gov", "USA-Behoerden"},
        {"int", "Intern. Einrichtungen"},
        {"mil", "USA-Militaer"},
        {"net", "Netzwerke (NET)"},
        {"org", "Organisationen (ORG)"},
        {"arpa", "Alte Arpanet-Adresse"},
        {"nato", "NATO-Adressen"},
        {"cc", "Kokos-Inseln"},
        {"ci", "Elfenbeinkueste"},
        {"cs", "Tschechoslowakei"},
        {"fk", "Falkland Inseln"},
        {"fx", "Frankreich, Metropolitan"},
        {"gb", "Grossbritannien (alt)"},
        {"gs", "Georgien und Sandwich Inseln"},
        {"hr", "Kroatien (Hrvatska)"},
        {"kp", "Korea (Nord)"},
        {"kr", "Korea (Sued)"},
        {"nt", "Neutrale Zone"},
        {"nz", "Neuseeland"},
        {"su", "USSR (alt)"},
        {"tp", "Ost-Timor"},
        {"ug", "Uganda (alt)"},
        {"uk", "England"},
        {"um", "USA Inseln"},
        {"us", "USA"},
        {"va", "Vatikan"},
        {"vg", "Jungerninseln (Britisch)"},
        {"vi", "Jungferninseln (U.S.)"},
        {"yu", "Jugoslawien (Serbien)"},
        {"zr", "Zaire"},
        {"de", "Deutschland"},
        {"at", "Oesterreich"},
        {"ru", "Russische Foederation"},
        {"ax", "Aland-Inseln"},
        {"cd", "Kongo (Demokratische Republik)"},
        {"eu", "Europaeische Union"},
        {"im", "Insel Man"},
        {"ps", "Palaestina"},
        {"rs", "Serbien"},
        {"ss", "Suedsudan"},
        {"sx", "Sint Maarten (niederlaendischer Teil)"},
        {"xk", "Kosovo"},
    };
    init_countries();
    for (const auto &r : rows) {
        SCOPED_TRACE(r.code);
        int i = entry_of_code(r.code);
        // Stops the test here, since -1 must not be used as an index.
        ASSERT_GE(i, 0);
        EXPECT_STREQ(ctry[i].desc, r.text);
    }
    // The same texts reached through the program's own lookup, from the last label of a site name.
    EXPECT_STREQ(ctry[ctry_of_site("a.b.de")].desc, "Deutschland");
    EXPECT_STREQ(ctry[ctry_of_site("a.b.rs")].desc, "Serbien");
}

TEST(CountryTextDe, EveryGermanRowIsPrintableAscii)
{
    ASSERT_EQ(sizeof country_desc / sizeof country_desc[0], 271u);
    for (int i = 0; i < COUNTRY_ROWS; i++) {
        SCOPED_TRACE(ctry_code[i]);
        ASSERT_NE(country_desc[i], nullptr);
        EXPECT_NE(country_desc[i][0], '\0');
        // A Latin-1 letter such as 0xFC fails whether char is signed (-4, below 0x20) or unsigned
        // (252, above 0x7e).
        for (const char *p = country_desc[i]; *p != '\0'; p++)
            EXPECT_TRUE(*p >= 0x20 && *p <= 0x7e) << country_desc[i];
    }
}
