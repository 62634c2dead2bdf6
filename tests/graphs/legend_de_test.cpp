// tests/graphs/legend_de_test.cpp -- the 12-month graph of the German build:
// the legend with the longer German texts, and the month names drawn in the
// set of gd's fonts (ISO 8859-2), so that "Mär" shows its a-umlaut.
#include <gtest/gtest.h>

#include <gdfonts.h>

#include <cstring>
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
    expect_text(g, small, 28 + 23 * 2, 238, "M\xE4r", C_BLACK);
}

// The whole run: the index graph of a log of December starts with January,
// so March is the third label, and its second glyph is gd's 0xE4, not the
// catalogue's byte 0x84, whose glyph in gd's fonts is another one.
TEST(YearGraphGerman, MarchShowsItsUmlautInTheRunsGraph)
{
    gdFontPtr small = gdFontGetSmall();
    size_t glyph = (size_t)small->w * (size_t)small->h;
    const char *ae = small->data + (size_t)(0xE4 - small->offset) * glyph;
    const char *cp850_ae = small->data + (size_t)(0x84 - small->offset) * glyph;
    ASSERT_NE(memcmp(ae, cp850_ae, glyph), 0);

    run_options opt;
    opt.input = "a.b.de - - [23/Dec/1998:14:07:59 +0000] \"GET / HTTP/1.0\" 200 10\n";
    run_result r = run_program(STATMILL_DE_BIN, {"-Q", "-n", "x"}, opt);
    ASSERT_EQ(r.status, 0);
    temp_dir tmp;
    std::string path = tmp.path + "/usage.gif";
    write_file(path, r.files["usage.gif"]);
    gif_image g(path);
    ASSERT_NE(g.img, nullptr);
    expect_text(g, small, 28 + 23 * 2, 238, "M", C_BLACK);
    expect_text(g, small, 28 + 23 * 2 + 6, 238, "\xE4", C_BLACK);
    expect_text(g, small, 28 + 23 * 2 + 12, 238, "r", C_BLACK);
}
