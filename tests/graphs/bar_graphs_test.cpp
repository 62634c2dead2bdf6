// tests/graphs/bar_graphs_test.cpp -- the 12-month, daily and hourly graphs,
// read back from their GIF files.
#include <gtest/gtest.h>

#include <gdfonts.h>

#include <string>

#include "base/settings.h"
#include "graphs/gif_image.h"
#include "graphs/graphs.h"
#include "support/run_program.h"

// Draws the yearly, daily and hourly graphs from small made-up figures into a temporary directory,
// then opens each GIF and checks sampled pixels and labels. Every test calls reset_settings first,
// because the drawing code reads global settings. The figures are chosen as simple shares of their
// maximum, so a bar's top follows by hand: baseline minus share times full height, cut to a whole
// pixel. Bars are checked with expect_bar_top, and the rest of a panel with expect_empty, so a
// stray or misplaced bar is noticed as well.
struct panel { int x0, y0, x1, y1; };  // a panel's inside, frame and lines excluded

// Expects no drawn pixel in the first n rectangles of p; n must match the length of the caller's
// array, which the pointer does not carry.
static void expect_empty(const gif_image &g, const panel *p, int n)
{
    for (int i = 0; i < n; i++)
        EXPECT_EQ(g.drawn(p[i].x0, p[i].y0, p[i].x1, p[i].y1), 0)
            << "panel " << p[i].x0 << "," << p[i].y0;
}

// A wrong palette size ends only this helper, before the loop reads colours by index; the calling
// test goes on.
static void expect_canvas_palette(const gif_image &g)
{
    ASSERT_EQ(g.palette_size(), 8);
    for (int c = 0; c < 8; c++)
        EXPECT_EQ(g.rgb(c), canvas_palette[c]) << "palette index " << c;
}

// Hits and files share one scale, while sites and kilobytes each have their own. The 250 files are
// therefore a quarter of the 1000 hits: 232 - 50.75 = 181.25, drawn from row 181.
TEST(YearGraph, BarsLabelsAndLegendFromTheFirstMonth)
{
    reset_settings();
    temp_dir tmp;
    std::string path = tmp.path + "/usage.gif";
    // Starting in March: slot 0 plots index 2, slot 1 index 3.
    uint32_t hits[12] = {0, 0, 1000, 500}, files[12] = {0, 0, 250}, sites[12] = {0, 0, 30, 10};
    double kb[12] = {0, 0, 3.0, 1.0};
    ASSERT_EQ(year_graph4x(path.c_str(), "Usage summary", 3, hits, files, sites, kb), 0);
    gif_image g(path);
    ASSERT_NE(g.img, nullptr);
    EXPECT_EQ(g.width(), 512);
    EXPECT_EQ(g.height(), 256);
    expect_canvas_palette(g);

    // Neighbouring months lie 23 pixels apart in the hits panel (28, 51) and 15 in the two narrow
    // ones (312, 327).
    static const struct { int x, top, fill; } bars[] = {
        {28, 29, C_GREEN},    // hits at the maximum: 232 - 203
        {51, 130, C_GREEN},   // half the maximum: 232 - 101.5, truncated
        {44, 181, C_BLUE},    // files a quarter, right of the hits bar: 232 - 50.75
        {312, 29, C_ORANGE},  // sites at their own maximum: 127 - 98
        {327, 94, C_ORANGE},  // a third: 127 - 32.67
        {312, 134, C_RED},    // kilobytes at the maximum: 232 - 98
        {327, 199, C_RED},    // a third: 232 - 32.67
    };
    for (const auto &b : bars)
        expect_bar_top(g, b.x, b.top, b.fill);
    // What is left of each panel after the two months with figures; the other array entries are
    // zero and must leave no mark.
    const panel empty[] = {{65, 26, 303, 233}, {337, 26, 489, 128}, {337, 131, 489, 233}};
    expect_empty(g, empty, 3);

    // The lines between the panels are black, with a white one directly to the left of the
    // vertical line and above the horizontal one.
    static const struct { int x, y, c; } lines[] = {
        {305, 60, C_BLACK}, {304, 60, C_WHITE}, {400, 130, C_BLACK}, {400, 129, C_WHITE},
    };
    for (const auto &l : lines)
        EXPECT_EQ(g.at(l.x, l.y), l.c) << "panel line at (" << l.x << ", " << l.y << ")";

    // Slot s names month index (s + 2) % 12: slot 9 gives 11, December, and slot 10 wraps to 0,
    // January, at x = 28 + 230.
    gdFontPtr small = gdFontGetSmall();
    expect_text(g, small, 28, 238, "Mar", C_BLACK);
    expect_text(g, small, 28 + 23 * 9, 238, "Dec", C_BLACK);
    expect_text(g, small, 28 + 23 * 10, 238, "Jan", C_BLACK);
    expect_text(g, small, 28 + 23 * 11, 238, "Feb", C_BLACK);
    // Each legend word starts one blank after the previous one in 6-pixel cells: 334 + 5 * 6 =
    // 364, then 364 + 6 * 6 = 400.
    expect_text(g, small, 334, 238, "Hits", C_GREEN);
    expect_text(g, small, 364, 238, "Files", C_BLUE);
    expect_text(g, small, 400, 238, "Sites", C_ORANGE);
    expect_text(g, small, 436, 238, "KBytes", C_RED);
    // The start row of a scale label moves down 6 pixels for each character, so "1000" starts at
    // 26 + 24 = 50 and "30" at 38.
    expect_text(g, small, 8, 26 + 6 * 4, "1000", C_BLACK, true);
    expect_text(g, small, 493, 26 + 6 * 2, "30", C_BLACK, true);
    expect_text(g, small, 493, 130 + 6 * 1, "3", C_BLACK, true);
}

TEST(YearGraph, KilobyteBarsInSinglePrecision)
{
    // 1 of 7: in single precision 98 * (1/7) is 14 exactly, so the top is
    // 232 - 14; the same ratio carried on in double precision is a hair
    // above 14 and would put the top one pixel higher, at 217.
    reset_settings();
    temp_dir tmp;
    std::string path = tmp.path + "/usage.gif";
    uint32_t z[12] = {};
    double kb[12] = {7.0, 1.0, 2.0};
    ASSERT_EQ(year_graph4x(path.c_str(), "t", 1, z, z, z, kb), 0);
    gif_image g(path);
    ASSERT_NE(g.img, nullptr);
    static const struct { int x, top; } bars[] = {{312, 134}, {327, 218}, {342, 204}};
    for (const auto &b : bars)
        expect_bar_top(g, b.x, b.top, C_RED);
}

TEST(DailyGraph, BarsOfEveryPanelAndTheWeekend)
{
    reset_settings();
    temp_dir tmp;
    std::string path = tmp.path + "/daily_usage_012000.gif";
    // Files are again measured against the largest hits figure: 150 of 300 is half.
    uint32_t hits[31] = {300, 100}, files[31] = {150}, sites[31] = {4, 1};
    // The second figure belongs to day 5, which puts its bar at 27 + 15 * 4 = 87 and leaves a gap
    // to check between the two.
    double bytes[31] = {2048.0, 0, 0, 0, 1024.0};
    ASSERT_EQ(month_graph4(path.c_str(), "Daily usage for January 2000", 1, 2000, hits, files,
                           sites, bytes), 0);
    gif_image g(path);
    ASSERT_NE(g.img, nullptr);
    EXPECT_EQ(g.width(), 512);
    EXPECT_EQ(g.height(), 400);
    expect_canvas_palette(g);

    static const struct { int x, top, fill; } bars[] = {
        {27, 29, C_GREEN},    // hits at the maximum: 176 - 147
        {42, 127, C_GREEN},   // a third: 176 - 49 in single precision
        {35, 102, C_BLUE},    // files half, right of the hits bar: 176 - 73.5
        {27, 184, C_ORANGE},  // sites at the maximum: 276 - 92
        {42, 253, C_ORANGE},  // a quarter: 276 - 23
        {27, 284, C_RED},     // bytes at the maximum: 375 - 91
        {87, 329, C_RED},     // half: 375 - 45.5
    };
    for (const auto &b : bars)
        expect_bar_top(g, b.x, b.top, b.fill);
    // The last two rectangles are both in the bytes panel: days 2 to 4 between its bars, and
    // everything after day 5.
    const panel empty[] = {{49, 26, 489, 178}, {52, 181, 489, 278},
                           {37, 281, 85, 377}, {97, 281, 489, 377}};
    expect_empty(g, empty, 4);
    EXPECT_EQ(g.at(300, 180), C_BLACK);
    EXPECT_EQ(g.at(300, 179), C_WHITE);
    EXPECT_EQ(g.at(300, 280), C_BLACK);
    EXPECT_EQ(g.at(300, 279), C_WHITE);

    gdFontPtr small = gdFontGetSmall();
    expect_text(g, small, 8, 26 + 6 * 3, "300", C_BLACK, true);
    expect_text(g, small, 8, 180 + 6, "4", C_BLACK, true);
    expect_text(g, small, 8, 280 + 6, "2", C_BLACK, true);  // 2048 bytes as kilobytes
    // 1 January 2000 was a Saturday.
    for (int d = 1; d <= 31; d++) {
        // As day 1 is a Saturday, Saturdays leave 1 (1, 8, 15) and Sundays 2 (2, 9, 16).
        bool weekend = d % 7 == 1 || d % 7 == 2;
        char label[12];
        // Padding to two characters keeps single digits in the right-hand cell; the same padded
        // text must be looked for.
        snprintf(label, sizeof label, "%2d", d);
        SCOPED_TRACE(label);
        expect_text(g, small, 25 + 15 * (d - 1), 382, label, weekend ? C_GREEN : C_BLACK);
    }
}

TEST(DailyGraph, ShortMonthStillGetsThirtyOneDays)
{
    reset_settings();
    temp_dir tmp;
    std::string path = tmp.path + "/d.gif";
    uint32_t v[31] = {5};
    double bytes[31] = {100.0};
    // February 2001 has 28 days, yet labels 29 to 31 are drawn and the weekday count simply runs
    // on through them.
    month_graph4(path.c_str(), "t", 2, 2001, v, v, v, bytes);
    gif_image g(path);
    ASSERT_NE(g.img, nullptr);
    // 1 February 2001 was a Thursday, so "31" falls on a Saturday.
    expect_text(g, gdFontGetSmall(), 25 + 15 * 30, 382, "31", C_GREEN);
    // Day 28 is 27 days after a Thursday, 27 % 7 = 6, a Wednesday and so not in the weekend
    // colour.
    expect_text(g, gdFontGetSmall(), 25 + 15 * 27, 382, "28", C_BLACK);
    expect_text(g, gdFontGetSmall(), 25, 382, " 1", C_BLACK);
}

TEST(HourlyGraph, BarsAndHourLabels)
{
    reset_settings();
    temp_dir tmp;
    std::string path = tmp.path + "/hourly.gif";
    // Files peak at 10 against 40 hits. On the shared scale that is a quarter, the same height as
    // the hits of hour 6.
    uint32_t hits[24] = {0, 0, 0, 0, 0, 40, 10}, files[24] = {0, 0, 0, 0, 0, 10};
    ASSERT_EQ(day_graph2(path.c_str(), "Hourly usage", hits, files), 0);
    gif_image g(path);
    ASSERT_NE(g.img, nullptr);
    EXPECT_EQ(g.width(), 512);
    EXPECT_EQ(g.height(), 256);
    expect_canvas_palette(g);

    expect_bar_top(g, 126, 29, C_GREEN);   // hour 5 at the maximum: 232 - 203
    expect_bar_top(g, 139, 181, C_BLUE);   // files a quarter: 232 - 50.75
    expect_bar_top(g, 145, 181, C_GREEN);  // hour 6, a quarter
    // Hours 0 to 4 on the left, and from hour 7 on the right.
    const panel empty[] = {{21, 26, 124, 233}, {156, 26, 489, 233}};
    expect_empty(g, empty, 2);
    gdFontPtr small = gdFontGetSmall();
    expect_text(g, small, 8, 26 + 6 * 2, "40", C_BLACK, true);
    // All 24 labels are drawn, whether or not the hour has figures.
    for (int h = 0; h < 24; h++) {
        char label[12];
        snprintf(label, sizeof label, "%2d", h);
        SCOPED_TRACE(label);
        expect_text(g, small, 33 + 19 * h, 238, label, C_BLACK);
    }
}

TEST(BarGraphs, AllZeroDrawsNoBarAndScalesOfOne)
{
    reset_settings();
    temp_dir tmp;
    // One array of 31 zeros serves every graph; the yearly one takes 12 values and the hourly one
    // 24.
    uint32_t z[31] = {};
    double dz[31] = {};
    gdFontPtr small = gdFontGetSmall();

    std::string year = tmp.path + "/usage.gif";
    year_graph4x(year.c_str(), "t", 1, z, z, z, dz);
    gif_image y(year);
    ASSERT_NE(y.img, nullptr);
    // The whole inside of each panel, as not a single bar may appear. A maximum of zero is
    // replaced by 1, which avoids a division by zero and shows in the labels below.
    const panel ye[] = {{21, 26, 303, 233}, {306, 26, 489, 128}, {306, 131, 489, 233}};
    expect_empty(y, ye, 3);
    expect_text(y, small, 8, 32, "1", C_BLACK, true);
    expect_text(y, small, 493, 32, "1", C_BLACK, true);
    expect_text(y, small, 493, 136, "1", C_BLACK, true);

    std::string daily = tmp.path + "/daily.gif";
    month_graph4(daily.c_str(), "t", 6, 2000, z, z, z, dz);
    gif_image d(daily);
    ASSERT_NE(d.img, nullptr);
    const panel de[] = {{21, 26, 489, 178}, {21, 181, 489, 278}, {21, 281, 489, 377}};
    expect_empty(d, de, 3);
    expect_text(d, small, 8, 32, "1", C_BLACK, true);
    expect_text(d, small, 8, 186, "1", C_BLACK, true);
    expect_text(d, small, 8, 286, "0", C_BLACK, true);  // 1.0 / 1024 with no decimals

    std::string hourly = tmp.path + "/hourly.gif";
    day_graph2(hourly.c_str(), "t", z, z);
    gif_image h(hourly);
    ASSERT_NE(h.img, nullptr);
    const panel he[] = {{21, 26, 489, 233}};
    expect_empty(h, he, 1);
    expect_text(h, small, 8, 32, "1", C_BLACK, true);
}

TEST(BarGraphs, DamagedFiguresStayInsideTheirPanels)
{
    reset_settings();
    temp_dir tmp;
    std::string path = tmp.path + "/usage.gif";
    // The largest 32-bit value is its own maximum, so its share is 1 and the bar has the full
    // height of 203, up to row 29.
    uint32_t big[12] = {4294967295u, 1};
    // 1e300 does not fit a float, whose limit is about 3.4e38, and the negative value would point
    // below the baseline.
    double kb[12] = {1e300, -5.0, 2.0};
    year_graph4x(path.c_str(), "t", 1, big, big, big, kb);
    gif_image g(path);
    ASSERT_NE(g.img, nullptr);
    expect_bar_top(g, 28, 29, C_GREEN);
    // Beyond the float range the maximum is infinite: its own share is not a
    // number and every other share is 0, so the panel stays empty.
    const panel empty[] = {{306, 131, 489, 233}};
    expect_empty(g, empty, 1);
}
