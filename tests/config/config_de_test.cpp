// tests/config/config_de_test.cpp -- the configuration messages in German.
#include <gtest/gtest.h>

#include <string>

#include "base/settings.h"
#include "config/config.h"
#include "tally/nlist.h"

// Applies single configuration lines and compares the captured standard error, byte for byte, with
// the German warnings for a value that is too long, refused or missing. The expected texts are
// literals rather than the msg_ variables, so they match only while the program's messages are
// German.
TEST(ConfigGerman, ValueTooLong)
{
    reset_settings();
    reset_lists();
    std::string line = "HideSite " + std::string(132, 'x');
    testing::internal::CaptureStderr();
    apply_config_line(line.c_str(), "de.conf", 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warnung: Wert zu lang, Zeile ignoriert (de.conf:3)\n");
    EXPECT_EQ(hidden_sites, nullptr);
}

TEST(ConfigGerman, ValueRefusedOrMissing)
{
    // The umlaut is expected as the single byte 0x81; the escape ends there because the following
    // l is no hex digit.
    static const struct {
        const char *line, *err;
    } cases[] = {
        {"Incremental ja", "Warnung: Ung\x81ltiger Wert, Einstellung bleibt: Incremental ja "
                           "(de.conf:4; yes/no)\n"},
        {"TopSites -1", "Warnung: Ung\x81ltiger Wert, Einstellung bleibt: TopSites -1 "
                        "(de.conf:4; 0-100000)\n"},
        {"OutputDir", "Warnung: Kein Wert, Zeile ignoriert: OutputDir (de.conf:4)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        reset_settings();
        testing::internal::CaptureStderr();
        apply_config_line(c.line, "de.conf", 4);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
        EXPECT_EQ(incremental, 0);
        EXPECT_EQ(ntop_sites, 30);
        EXPECT_EQ(out_dir, nullptr);
    }
}
