// tests/graphs/legend_de_test.cpp -- the 12-month graph's legend with the
// longer German texts.
#include <gtest/gtest.h>

#include <gdfonts.h>

#include <string>

#include "base/settings.h"
#include "graphs/gif_image.h"
#include "graphs/graphs.h"
#include "support/run_program.h"

TEST(YearGraphGerman, LegendStartsFurtherLeft)
{
    reset_settings();
    temp_dir tmp;
    std::string path = tmp.path + "/usage.gif";
    uint32_t v[12] = {1};
    double kb[12] = {1.0};
    year_graph4x(path.c_str(), "t", 1, v, v, v, kb);
    gif_image g(path);
    ASSERT_NE(g.img, nullptr);
    gdFontPtr small = gdFontGetSmall();
    expect_text(g, small, 310, 238, "Anfragen", C_GREEN);
    expect_text(g, small, 364, 238, "Dateien", C_BLUE);
    expect_text(g, small, 412, 238, "Rechner", C_ORANGE);
    expect_text(g, small, 460, 238, "kBytes", C_RED);
    expect_text(g, small, 28 + 23 * 2, 238, "M\xE4r", C_BLACK);  // gd's fonts are ISO 8859-2
}
