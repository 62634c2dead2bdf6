// tests/graphs/canvas_test.cpp -- the canvas, the file step and jdate.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "base/settings.h"
#include "graphs/canvas.h"
#include "graphs/gif_image.h"
#include "graphs/graphs.h"
#include "support/run_program.h"

// Checks the parts the graphs are built on: the empty canvas, the scale labels, the weekday
// calculation and the step that puts a finished GIF in place. The canvas is shared state, so
// init_graph must come before any drawing and write_graph after it; draw_canvas wraps the two for
// a canvas with nothing but a title. The file tests call whole graph functions instead and look at
// the directory and standard error afterwards. Messages depend on the global verbose, which a test
// sets after reset_settings.
static std::string draw_canvas(const temp_dir &tmp, const char *title, int h)
{
    std::string path = tmp.path + "/canvas.gif";
    init_graph(title, 512, h);
    write_graph(path.c_str());
    return path;
}

TEST(Canvas, PaletteFrameAndBevelAtEveryHeight)
{
    reset_settings();
    // 256 and 400 are the heights of the bar graphs. Points at the bottom are written relative to
    // h, so one table serves each height.
    for (int h : {256, 300, 400}) {
        SCOPED_TRACE(h);
        temp_dir tmp;
        gif_image g(draw_canvas(tmp, "", h));
        ASSERT_NE(g.img, nullptr);
        EXPECT_EQ(g.width(), 512);
        EXPECT_EQ(g.height(), h);
        // Stops the test before colours are read by index from a palette of another size.
        ASSERT_EQ(g.palette_size(), 8);
        for (int c = 0; c < 8; c++)
            EXPECT_EQ(g.rgb(c), canvas_palette[c]) << "palette index " << c;

        // The bevel is four pixels wide inside the border: 1 to 4 at the top and left, h - 5 to h
        // - 2 below, 507 to 510 on the right. The frame is a black rectangle with a white copy
        // moved one pixel up and left, hence white at (490, 25) just inside the black edge at 491.
        const struct { int x, y, c; } px[] = {
            {0, 0, C_BLACK}, {511, 0, C_BLACK}, {0, h - 1, C_BLACK}, {511, h - 1, C_BLACK},
            {200, 0, C_BLACK}, {0, 100, C_BLACK},            // outer border
            {200, 1, C_WHITE}, {200, 4, C_WHITE}, {1, 100, C_WHITE}, {4, 100, C_WHITE},
            {200, h - 2, C_DKGREY}, {200, h - 5, C_DKGREY},  // lower bevel
            {510, 100, C_DKGREY}, {507, 100, C_DKGREY},      // right bevel
            {200, 5, C_GREY}, {5, 100, C_GREY}, {200, h - 6, C_GREY}, {506, 100, C_GREY},
            {510, 1, C_DKGREY}, {510, 2, C_WHITE},           // seam, upper right
            {1, h - 2, C_DKGREY}, {2, h - 2, C_WHITE},        // seam, lower left
            {20, 25, C_BLACK}, {491, 25, C_BLACK}, {20, h - 21, C_BLACK}, {491, h - 21, C_BLACK},
            {19, 24, C_WHITE}, {490, 24, C_WHITE}, {19, h - 22, C_WHITE}, {490, h - 22, C_WHITE},
            {490, 25, C_WHITE}, {20, h - 22, C_WHITE}, {21, 26, C_GREY},
        };
        for (const auto &p : px)
            EXPECT_EQ(g.at(p.x, p.y), p.c) << "at (" << p.x << ", " << p.y << ")";
        // Nothing but grey between the bevel and the frame except the title row.
        EXPECT_EQ(g.drawn(5, 5, 506, 7), 0);
        // For h = 256 this ends at row 233 and for 400 at 377, the limits the bar graph tests use
        // for their panels.
        EXPECT_EQ(g.drawn(21, 26, 489, h - 23), 0);
    }
}

TEST(Canvas, TitleInBlueAtTheTopLeft)
{
    reset_settings();
    temp_dir tmp;
    gif_image g(draw_canvas(tmp, "Usage", 256));
    ASSERT_NE(g.img, nullptr);
    // "Usage": five 7-pixel cells from (20, 8), 13 rows high.
    EXPECT_GT(g.count(20, 8, 26, 20, C_BLUE), 0);   // the U
    // The fifth cell starts at 20 + 4 * 7 = 48 and ends at 54, so everything from 55 on must be
    // blank.
    EXPECT_GT(g.count(48, 8, 54, 20, C_BLUE), 0);   // the e
    EXPECT_EQ(g.drawn(5, 5, 19, 20), 0);
    EXPECT_EQ(g.drawn(55, 5, 506, 20), 0);
}

TEST(Canvas, ScaleLabelOfAHugeFigureIsCut)
{
    reset_settings();
    temp_dir tmp;
    init_graph("", 512, 256);
    // Without decimals 1e300 has 301 digits. The text must stop one short of the buffer size to
    // leave room for the terminating zero.
    scale_label_f(1e300, 8, 26);
    EXPECT_EQ(strlen(maxvaltxt), (size_t)MAXVALTXT_SIZE - 1);
    // Ten digits fit uncut, and nothing of the longer text before may remain.
    scale_label_lu(4294967295ul, 8, 26);
    EXPECT_STREQ(maxvaltxt, "4294967295");
    write_graph((tmp.path + "/x.gif").c_str());
}

TEST(Jdate, WeekdayOfKnownDates)
{
    // The day number modulo 7 is the weekday, with 0 for Sunday. The dates surround the leap day:
    // 1 February to 1 March 2000 is 730551 - 730522 = 29 days, and 1 January 2000 to 2001 is 366.
    static const struct { int d, m, y; unsigned want, wday; } cases[] = {
        {1, 1, 2000, 730491, 6},   // Saturday
        {1, 2, 2000, 730522, 2},   // Tuesday: leap year, still before the leap day
        {1, 3, 2000, 730551, 3},   // Wednesday: after the leap day
        {31, 12, 1999, 730490, 5}, // Friday
        {1, 3, 1900, 694026, 4},   // Thursday: 1900 is no leap year
        {1, 1, 2001, 730857, 1},   // Monday
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.d << "." << c.m << "." << c.y);
        unsigned n = jdate(c.d, c.m, c.y);
        EXPECT_EQ(n, c.want);
        EXPECT_EQ(n % 7, c.wday);
    }
}

TEST(GraphFile, ReplacesTheOldFileWhole)
{
    reset_settings();
    temp_dir tmp;
    std::string path = tmp.path + "/hourly.gif";
    // An existing file under the final name, so that the graph has to replace it.
    write_file(path, "old");
    uint32_t zero[24] = {};
    testing::internal::CaptureStderr();
    day_graph2(path.c_str(), "t", zero, zero);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Both GIF versions, 87a and 89a, begin with these four characters.
    EXPECT_EQ(read_file(path).substr(0, 4), "GIF8");
    int n = 0;
    for (const auto &e : std::filesystem::directory_iterator(tmp.path))
        n += e.path().filename() != "hourly.gif";
    EXPECT_EQ(n, 0) << "no temporary file is left behind";
}

TEST(GraphFile, FailedWriteKeepsTheOldOneAndSaysSo)
{
    // In the first case the parent directory is absent; in the others a directory called usage.gif
    // is in the way.
    static const struct { const char *name; bool is_dir; int verbose; bool told; } cases[] = {
        {"missing/usage.gif", false, 1, true},  // a directory that does not exist
        {"usage.gif", true, 1, true},           // the name is taken by a directory
        {"usage.gif", true, 0, false},          // quiet: the same, without a word
    };
    uint32_t v[12] = {1, 2, 3};
    double kb[12] = {1.0};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        reset_settings();
        verbose = c.verbose;
        temp_dir tmp;
        std::string path = tmp.path + "/" + c.name;
        if (c.is_dir) {
            mkdir(path.c_str(), 0755);
            // With a file inside, the test can tell whether the directory was removed or emptied.
            write_file(path + "/keep", "kept");
        }
        testing::internal::CaptureStderr();
        // A graph that cannot be written still returns 0, so the message is the only sign of the
        // failure.
        EXPECT_EQ(year_graph4x(path.c_str(), "t", 1, v, v, v, kb), 0);
        std::string err = testing::internal::GetCapturedStderr();
        // Only a directory in the way draws this extra line, and it comes before the general one.
        std::string refused = c.is_dir ? "Error: Not a regular file, left alone: " + path + "\n" : "";
        EXPECT_EQ(err, c.told ? refused + "Error: Unable to open file " + path + "\n" : "");
        if (c.is_dir) {
            EXPECT_EQ(read_file(path + "/keep"), "kept");
        }
        int n = 0;
        // The iterator does not descend, so the file kept inside usage.gif is not counted.
        for (const auto &e : std::filesystem::directory_iterator(tmp.path))
            n += e.path().filename() != "usage.gif";
        EXPECT_EQ(n, 0) << "no temporary file is left behind";
    }
}
