// tests/config/config_de_test.cpp -- the configuration messages in German.
#include <gtest/gtest.h>

#include <string>

#include "base/settings.h"
#include "config/config.h"
#include "tally/nlist.h"

// Applies a line whose value has 132 characters, one more than is accepted, and checks that the
// warning comes in German with file and line and nothing is listed.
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
