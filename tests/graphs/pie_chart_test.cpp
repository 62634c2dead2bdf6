// tests/graphs/pie_chart_test.cpp -- the country pie chart and calc_arc.
#include <gtest/gtest.h>

#include <gdfontmb.h>

#include <cctype>
#include <cstring>
#include <string>

#include "base/settings.h"
#include "graphs/gif_image.h"
#include "graphs/graphs.h"
#include "support/run_program.h"

// Checks the pie chart from its geometry up to the finished GIF. calc_arc is tried alone first;
// then pie_chart draws the rows of pie_cases into a temporary directory, and gif_image reads the
// result back so that palette, pixels and legend can be compared. The tests that draw call
// reset_settings before pie_chart, so they start from the same settings. The last test feeds the
// same path a label far longer than the image is wide.
TEST(CalcArc, EdgeAndFillPoints)
{
    // The expected points fit ellipses around (156, 150): the edge point lies at the end turn,
    // about 119 across and 99 down, the fill point at the mean of both turns, about 80 across and
    // 66 down. For 0 to 0.25 the mean is 0.125, so the fill point is 156 + 80 * 0.707 = 212 and
    // 150 + 66 * 0.707 = 196.
    static const struct { float start, end; arc_points want; } cases[] = {
        {0.0f, 0.0f, {275, 150, 236, 150}},   // the start radius points right
        {0.0f, 0.25f, {156, 249, 212, 196}},  // a quarter turn is straight down
        {0.0f, 0.45f, {42, 180, 168, 215}},
        {0.5f, 1.0f, {275, 149, 155, 84}},    // sin of a full turn is just below 0
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        arc_points *p = calc_arc(c.start, c.end);
        EXPECT_EQ(p->x, c.want.x);
        EXPECT_EQ(p->y, c.want.y);
        EXPECT_EQ(p->mx, c.want.mx);
        EXPECT_EQ(p->my, c.want.my);
    }
}

// The first eight entries equal canvas_palette. Slices take their colours from index 4 on, so the
// order matters as much as the values.
static const unsigned pie_palette[14] = {
    0xC0C0C0, 0x808080, 0x000000, 0xFFFFFF, 0x00805C, 0xFF8000, 0x0000FF,
    0xFF0000, 0x00FFFF, 0xFFFF00, 0x800080, 0x80FFC0, 0xFF00FF, 0xFFC480,
};

struct legend_line { const char *text; int y, c; };
struct pixel { int x, y, c; };
struct pie_case {
    const char *name;
    uint32_t total;
    // Entries a row leaves out are zero.
    uint32_t values[10];
    legend_line legend[5];  // in order, ended by a null text
    pixel px[4];            // ended by c == -1 (after the last one given)
    int top_colour;         // no pixel has a palette index above this
};

// The first row's pixels are the fill points of its slices: France runs from 0.45 to 0.75, mean
// 0.6, which gives (91, 111). The rows around half a percent fix the rounding: 5 of 1000 is drawn
// as 1%, while 4 of 1000 ends the list, so even the 300 after it falls into "Other".
static const pie_case pie_cases[] = {
    {"three countries and the rest", 1000, {450, 300, 200},
     {{"Germany (45%)", 47, 4}, {"France (30%)", 67, 5}, {"Italy (20%)", 87, 6},
      {"Other (5%)", 107, C_WHITE}},
     {{168, 215, 4}, {91, 111, 5}, {203, 96, 6}, {235, 139, C_WHITE}}, 6},
    {"total 0 after a damaged state", 0, {7},
     {{"Other (100%)", 47, C_WHITE}},
     {{100, 150, C_WHITE}, {250, 152, C_WHITE}, {156, 200, C_WHITE}, {0, 0, -1}}, 3},
    {"shares of exactly 100 leave no rest", 1000, {500, 500},
     {{"Germany (50%)", 47, 4}, {"France (50%)", 67, 5}},
     {{250, 152, 4}, {250, 148, 5}, {156, 100, 5}, {0, 0, -1}}, 5},
    {"a share under half a percent ends the slices", 1000, {4, 300},
     {{"Other (100%)", 47, C_WHITE}},
     {{250, 152, C_WHITE}, {0, 0, -1}}, 3},
    {"half a percent is one", 1000, {5},
     {{"Germany (1%)", 47, 4}, {"Other (99%)", 67, C_WHITE}},
     {{100, 150, C_WHITE}, {0, 0, -1}}, 4},
    {"shares past 100 end at the full turn", 1000, {600, 600, 100},
     {{"Germany (60%)", 47, 4}, {"France (60%)", 67, 5}},
     {{250, 152, 4}, {250, 148, 5}, {0, 0, -1}}, 5},
    {"a value above the total is all of it", 1000, {2000},
     {{"Germany (100%)", 47, 4}},
     {{250, 148, 4}, {100, 150, 4}, {0, 0, -1}}, 4},
};

// Failures name the row, not its bytes.
static void PrintTo(const pie_case &c, std::ostream *os) { *os << c.name; }

class PieChart : public testing::TestWithParam<pie_case> {};

TEST_P(PieChart, SlicesAndLegend)
{
    const pie_case &c = GetParam();
    reset_settings();
    temp_dir tmp;
    std::string path = tmp.path + "/ctry_usage_012000.gif";
    const char *labels[10] = {"Germany", "France", "Italy"};  // later ones are never read
    ASSERT_EQ(pie_chart(path.c_str(), "Usage by Country", c.total, c.values, labels), 0);
    gif_image g(path);
    ASSERT_NE(g.img, nullptr);
    EXPECT_EQ(g.width(), 512);
    EXPECT_EQ(g.height(), 300);
    // A GIF colour table holds a power of two entries, so the 14 colours need a table of 16; only
    // the first 14 are compared.
    ASSERT_EQ(g.palette_size(), 16);
    for (int i = 0; i < 14; i++)
        EXPECT_EQ(g.rgb(i), pie_palette[i]) << "palette index " << i;

    // These points must come out the same for each row, whatever its shares.
    static const pixel fixed[] = {
        {200, 150, C_BLACK},  // the start radius
        {156, 50, C_BLACK},   // the rim's upper edge
        {156, 255, C_BLACK},  // the dark crescent below
        {30, 150, C_GREY},    // outside the pie
    };
    for (const pixel &p : fixed)
        EXPECT_EQ(g.at(p.x, p.y), p.c) << "at (" << p.x << ", " << p.y << ")";
    for (const pixel &p : c.px) {
        if (p.c < 0)
            break;
        EXPECT_EQ(g.at(p.x, p.y), p.c) << "inside the pie at (" << p.x << ", " << p.y << ")";
    }

    int y = 47;
    for (const legend_line &l : c.legend) {
        if (l.text == nullptr)
            break;
        // The legend is right-aligned at x = 480 with glyphs 7 wide: "Germany (45%)" has 13
        // characters and starts at 480 - 91 = 389.
        int x = 480 - 7 * (int)strlen(l.text);
        EXPECT_EQ(l.y, y);
        expect_text(g, gdFontGetMediumBold(), x, l.y, l.text, l.c);
        // The box is shifted one pixel right and down from the text, where its black shadow shows
        // past the coloured glyphs.
        EXPECT_GT(g.count(x + 1, l.y + 1, 481, l.y + 13, C_BLACK), 0) << "shadow of " << l.text;
        y += 20;
    }
    EXPECT_EQ(g.drawn(290, y, 489, y + 13), 0) << "no further legend line";

    // Finds slices that have no legend line. With "Other" alone the highest index is white, 3, so
    // no pixel may have an index from 4 to 13.
    int above = 0;
    for (int i = c.top_colour + 1; i < 14; i++)
        above += g.count(0, 21, 511, 299, i);  // below the blue title
    EXPECT_EQ(above, 0) << "colours above index " << c.top_colour;
}

INSTANTIATE_TEST_SUITE_P(Cases, PieChart, testing::ValuesIn(pie_cases),
                         [](const testing::TestParamInfo<pie_case> &row) {
                             // Test names may hold only letters, digits and underscores, so other
                             // characters of the row's name become '_'.
                             std::string s;
                             for (const char *p = row.param.name; *p; p++)
                                 s += isalnum((unsigned char)*p) ? *p : '_';
                             return s;
                         });

TEST(PieChartLabel, LongLabelIsCutNotOverrun)
{
    reset_settings();
    temp_dir tmp;
    std::string path = tmp.path + "/ctry.gif";
    std::string longname(5000, 'x');
    const char *labels[10] = {longname.c_str()};
    uint32_t values[10] = {999};
    pie_chart(path.c_str(), "t", 1000, values, labels);
    gif_image g(path);
    ASSERT_NE(g.img, nullptr);
    // 999 of 1000 covers nearly the full turn, so this point lies inside the first slice.
    EXPECT_EQ(g.at(168, 215), 4);
    EXPECT_GT(g.count(21, 47, 479, 59, 4), 0);  // what is left of the label is drawn
}
