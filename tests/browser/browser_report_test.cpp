// The report of the bundled sample log as a real browser shows it: headless
// Chromium renders the index and the May 2015 page to PNG, and the
// screenshots must show every graph that fits in the window pixel for pixel
// where its IMG tag stands, with the bar colours in it, and text around it.
// The links of the rendered pages must lead to files and anchors that exist.
// Without chromium the browser tests are skipped, unless
// STATMILL_BROWSER_TESTS=1 asks for them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "browser/chromium.h"
#include "browser/screen.h"
#include "support/run_program.h"

namespace {

const uint32_t page_background = 0xE8E8E8;

// The colours of the canvas that a graph of the sample must show.
const uint32_t grey = 0xC0C0C0, green = 0x00805C, blue = 0x0000FF, orange = 0xFF8000,
               red = 0xFF0000;

struct graph_case {
    const char *gif;
    std::vector<uint32_t> colours;
};

// A page and the graphs of it that lie within the 2000 pixels of the window
// (the country pie of the month page lies further down).
struct page_case {
    const char *page;
    std::vector<graph_case> graphs;
    long min_drawn;    // pixels other than background outside the graphs
    int min_text_rows; // rows holding dark text outside the graphs
};

const page_case page_cases[] = {
    {"index.html", {{"usage.gif", {grey, green, blue, orange, red}}}, 30000, 100},
    {"usage_0515.html",
     {{"daily_usage_0515.gif", {grey, green, blue, orange, red}},
      {"hourly_usage_0515.gif", {grey, green, blue}}},
     120000, 700},
};

std::string statmill_bin()
{
    const char *bin = getenv("STATMILL_BIN");
    return bin != nullptr && bin[0] != '\0' ? std::string(bin) : std::string(STATMILL_BIN);
}

// Writes the sample's report into dir; false when the run failed.
bool write_sample_report(const std::string &dir)
{
    std::string log = std::string(SOURCE_DIR) + "/samples/access_sample.log";
    // With the tables the sample script turns on, so that their links are checked too.
    std::string conf = std::string(SOURCE_DIR) + "/samples/tables.conf";
    run_result r = run_in(dir, statmill_bin(), {"-Q", "-i", "-c", conf, "-n", "www.example.org", log});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.files.count("index.html")) << "no index.html in " << dir;
    return r.status == 0 && r.files.count("index.html") != 0;
}

bool is_file(const std::string &path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The quoted values that follow each "key" (such as " HREF=\"") in text.
std::vector<std::string> quoted_after(const std::string &text, const std::string &key)
{
    std::vector<std::string> values;
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
        at += key.size();
        size_t end = text.find('"', at);
        if (end == std::string::npos)
            break;
        values.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return values;
}

// The number after "key" in tag, or -1.
long number_after(const std::string &tag, const std::string &key)
{
    size_t at = tag.find(key);
    if (at == std::string::npos)
        return -1;
    return strtol(tag.c_str() + at + key.size(), nullptr, 10);
}

std::set<std::string> anchors_of(const std::string &html)
{
    std::vector<std::string> names = quoted_after(html, "<A NAME=\"");
    return std::set<std::string>(names.begin(), names.end());
}

// Every HREF and SRC of the page resolves the way a browser resolves it from
// a file: a relative name is a file beside the page, "#X" an anchor on the
// page, "name#X" an anchor on that page. Absolute URLs (the site's own and
// the program's home page) are outside the report.
void expect_links_resolve(const std::string &dir, const std::string &page)
{
    std::string html = read_file(dir + "/" + page);
    std::set<std::string> here = anchors_of(html);
    std::vector<std::string> targets = quoted_after(html, " HREF=\"");
    for (const std::string &src : quoted_after(html, " SRC=\""))
        targets.push_back(src);
    int local = 0;
    for (const std::string &target : targets) {
        if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0)
            continue;
        SCOPED_TRACE(page + ": " + target);
        local++;
        size_t hash = target.find('#');
        std::string file = target.substr(0, hash);
        std::string frag = hash == std::string::npos ? "" : target.substr(hash + 1);
        ASSERT_FALSE(file.empty() && frag.empty());
        EXPECT_EQ(file.find('/'), std::string::npos) << "the report stays in its folder";
        if (!file.empty()) {
            EXPECT_TRUE(is_file(dir + "/" + file));
        }
        if (!frag.empty()) {
            std::set<std::string> there = file.empty() ? here : anchors_of(read_file(dir + "/" + file));
            EXPECT_TRUE(there.count(frag));
        }
    }
    EXPECT_GT(local, 0);
}

// The IMG tags of the page ask for each graph at its own size, so that the
// browser shows the GIF unscaled.
void expect_img_sizes(const std::string &dir, const std::string &page)
{
    std::string html = read_file(dir + "/" + page);
    int n = 0;
    for (size_t at = html.find("<IMG "); at != std::string::npos; at = html.find("<IMG ", at + 1), n++) {
        std::string tag = html.substr(at, html.find('>', at) - at);
        std::vector<std::string> src = quoted_after(tag, " SRC=\"");
        ASSERT_EQ(src.size(), 1u) << tag;
        SCOPED_TRACE(page + ": " + src[0]);
        rgb_image gif = load_image(dir + "/" + src[0], false);
        EXPECT_EQ(gif.w, number_after(tag, " WIDTH="));
        EXPECT_EQ(gif.h, number_after(tag, " HEIGHT="));
    }
    EXPECT_GT(n, 0) << page << " has no graph";
}

std::string shot_of(const std::string &browser, const std::string &dir, const std::string &url,
                    const std::string &name)
{
    std::string png = dir + "/" + name + ".png";
    shot_result shot = take_screenshot(browser, url, png, dir + "/" + name + ".browser");
    EXPECT_FALSE(shot.timed_out) << "the browser hung on " << url;
    EXPECT_TRUE(shot.ok) << "no screenshot of " << url << ":\n" << shot.log;
    return shot.ok ? png : "";
}

}  // namespace

TEST(BrowserReport, PagesShowTheirGraphsAndTextAndTheirLinksResolve)
{
    REQUIRE_CHROMIUM(browser);
    temp_dir tmp;
    std::string out = tmp.path + "/report";
    ASSERT_TRUE(write_sample_report(out));

    for (const page_case &c : page_cases) {
        SCOPED_TRACE(c.page);
        ASSERT_TRUE(is_file(out + "/" + c.page));
        expect_links_resolve(out, c.page);
        expect_img_sizes(out, c.page);

        std::string png = shot_of(browser, tmp.path, "file://" + out + "/" + c.page, c.page);
        ASSERT_FALSE(png.empty());
        rgb_image shot = load_image(png, true);
        ASSERT_EQ(shot.w, 1024);
        ASSERT_EQ(shot.h, 2000);

        std::vector<rect> places;
        for (const graph_case &g : c.graphs) {
            SCOPED_TRACE(g.gif);
            rgb_image gif = load_image(out + "/" + g.gif, false);
            ASSERT_GT(gif.w, 0);
            rect at = find_image(shot, gif);
            ASSERT_GT(at.w, 0) << "the graph is not on the screen as written";
            for (const rect &before : places)
                EXPECT_GT(at.y, before.y) << "graphs out of page order";
            places.push_back(at);
            for (uint32_t colour : g.colours)
                EXPECT_GE(count_colour(shot, at, colour), 20) << std::hex << "colour " << colour;
        }
        page_ink ink = measure_ink(shot, page_background, places);
        EXPECT_GE(ink.drawn, c.min_drawn);
        EXPECT_GE(ink.text_rows, c.min_text_rows);
    }
}

// The pages as the browser decodes them: both builds declare UTF-8, so the
// German words show their umlauts and a name the log holds in UTF-8 shows as
// itself; the text holds no replacement character (U+FFFD) anywhere.
TEST(BrowserReport, PagesReadRightInTheDeclaredSet)
{
    REQUIRE_CHROMIUM(browser);
    static const struct {
        const char *bin;
        std::vector<std::string> shown;
    } cases[] = {
        {STATMILL_BIN, {"Usage Statistics for www.example.org", "[Countries]", "/caf\xC3\xA9.html"}},
        {STATMILL_DE_BIN,
         {"Aufruf-Statistik f\xC3\xBCr www.example.org", "[L\xC3\xA4nder]",
          "Monats-Statistik f\xC3\xBCr Mai 2015", "/caf\xC3\xA9.html"}},
    };
    temp_dir tmp;
    std::string log = tmp.path + "/access.log";
    std::string lines = read_file(std::string(SOURCE_DIR) + "/samples/access_sample.log");
    for (int i = 0; i < 20; i++)  // enough hits for the top URLs
        lines += "a.b.de - - [31/May/2015:23:00:00 +0000] \"GET /caf\xC3\xA9.html HTTP/1.1\" "
                "200 10 \"-\" \"Mozilla/5.0\"\n";
    write_file(log, lines);
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bin);
        std::string out = tmp.path + "/report" + std::to_string(++n);
        run_result r = run_in(out, c.bin, {"-Q", "-i", "-n", "www.example.org", log});
        ASSERT_EQ(r.status, 0) << r.err;
        dom_result d = dump_dom(browser, "file://" + out + "/usage_0515.html",
                                tmp.path + "/dom" + std::to_string(n));
        EXPECT_FALSE(d.run.timed_out);
        ASSERT_TRUE(d.run.ok) << d.run.log;
        EXPECT_EQ(d.dom.find("\xEF\xBF\xBD"), std::string::npos) << "a replacement character";
        for (const std::string &text : c.shown)
            EXPECT_NE(d.dom.find(text), std::string::npos) << text;
    }
}

// The check itself must see a graph that the browser could not load: with
// usage.gif gone the index shows a broken image, which is not the graph.
TEST(BrowserReport, MissingGraphIsNotOnTheScreen)
{
    REQUIRE_CHROMIUM(browser);
    temp_dir tmp;
    std::string out = tmp.path + "/report";
    ASSERT_TRUE(write_sample_report(out));
    rgb_image gif = load_image(out + "/usage.gif", false);
    ASSERT_GT(gif.w, 0);
    ASSERT_EQ(unlink((out + "/usage.gif").c_str()), 0);

    std::string png = shot_of(browser, tmp.path, "file://" + out + "/index.html", "broken");
    ASSERT_FALSE(png.empty());
    rgb_image shot = load_image(png, true);
    ASSERT_GT(shot.w, 0);
    EXPECT_EQ(find_image(shot, gif).w, 0);
    EXPECT_LT(count_colour(shot, rect{0, 0, shot.w, shot.h}, green), 20);
}

namespace {

rgb_image filled(int w, int h, uint32_t c)
{
    rgb_image img;
    img.w = w;
    img.h = h;
    img.px.assign((size_t)w * (size_t)h, c);
    return img;
}

}  // namespace

// The search finds a graph only where every pixel of it shows at its own
// size, within the small colour tolerance.
TEST(BrowserImageSearch, FindsAPicturePlacedWholeAndNothingElse)
{
    rgb_image pic = filled(8, 6, grey);
    for (int x = 0; x < 8; x++)
        pic.px[(size_t)(2 * 8 + x)] = green;  // a bar across row 2
    pic.px[5 * 8 + 7] = red;                  // the last pixel

    static const struct {
        const char *name;
        uint32_t changed;  // the colour the screen shows at the picture's last pixel
        int x, y;          // where the picture is placed
        bool found;
    } cases[] = {
        {"placed whole", red, 13, 7, true},
        {"at the origin", red, 0, 0, true},
        {"at the far corner", red, 32, 24, true},
        {"off by a rounding", 0xFC0203, 13, 7, true},
        {"last pixel wrong", blue, 13, 7, false},
        {"last pixel background", page_background, 13, 7, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rgb_image screen = filled(40, 30, page_background);
        for (int y = 0; y < pic.h; y++)
            for (int x = 0; x < pic.w; x++)
                screen.px[(size_t)(c.y + y) * 40 + (size_t)(c.x + x)] = pic.at(x, y);
        screen.px[(size_t)(c.y + 5) * 40 + (size_t)(c.x + 7)] = c.changed;
        rect r = find_image(screen, pic);
        EXPECT_EQ(r.w != 0, c.found);
        if (c.found) {
            EXPECT_EQ(r.x, c.x);
            EXPECT_EQ(r.y, c.y);
            EXPECT_EQ(count_colour(screen, r, green), 8);
        }
    }
    // A picture larger than the screen, or an empty one, is never found.
    EXPECT_EQ(find_image(pic, filled(40, 30, grey)).w, 0);
    EXPECT_EQ(find_image(filled(40, 30, grey), rgb_image{}).w, 0);
}

// The run of the browser is bounded: a browser that hangs is killed with the
// helpers it started, and one that writes no screenshot is a failure.
TEST(BrowserRun, HungOrSilentBrowserFailsInTime)
{
    static const struct {
        const char *name;
        const char *script;  // the stand-in browser; $HOME is its scratch folder
        bool timed_out;
        const char *log;     // what its output must show
    } cases[] = {
        {"hangs", "sleep 30 & echo $! > \"$HOME/helper.pid\"; sleep 30\n", true, ""},
        {"writes nothing", "exit 0\n", false, ""},
        {"fails", "echo no display >&2; exit 1\n", false, "no display"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir tmp;
        std::string fake = tmp.path + "/chromium";
        write_file(fake, std::string("#!/bin/sh\n") + c.script);
        ASSERT_EQ(chmod(fake.c_str(), 0700), 0);
        auto start = std::chrono::steady_clock::now();
        shot_result r = take_screenshot(fake, "file:///nowhere.html", tmp.path + "/shot.png",
                                        tmp.path + "/work", 1);
        auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::steady_clock::now() - start).count();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.timed_out, c.timed_out);
        EXPECT_LT(secs, 10);
        EXPECT_NE(r.log.find(c.log), std::string::npos) << r.log;
        std::string helper = read_file(tmp.path + "/work/helper.pid");
        EXPECT_EQ(helper.empty(), !c.timed_out) << "the hung stand-in started its helper";
        if (!helper.empty()) {
            // Gone, or a zombie waiting for its new parent to reap it; the
            // kill may take a moment to land on a busy machine.
            std::string proc = "/proc/" + std::to_string(std::stoi(helper)) + "/stat";
            bool dead = false;
            for (int i = 0; i < 100 && !dead; i++) {
                std::string stat = read_file(proc);
                size_t paren = stat.rfind(')');
                dead = stat.empty() || (paren != std::string::npos && stat.compare(paren + 2, 1, "Z") == 0);
                if (!dead)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            EXPECT_TRUE(dead) << "the browser's helper still runs";
        }
    }
}
