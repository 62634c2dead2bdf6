// tests/graphs/gif_image.h -- reading a written GIF back for the graph tests.
// The image is decoded with gd itself, so the tests see palette indices and
// pixels exactly as a browser would get them from the file.
#pragma once

#include <gd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "graphs/canvas.h"
#include "support/run_program.h"

struct gif_image {
    gdImagePtr img = nullptr;
    std::string raw;  // the file as written
    explicit gif_image(const std::string &path) : raw(read_file(path))
    {
        FILE *fp = fopen(path.c_str(), "rb");
        if (fp != nullptr) {
            img = gdImageCreateFromGif(fp);
            fclose(fp);
        }
    }
    ~gif_image()
    {
        if (img != nullptr)
            gdImageDestroy(img);
    }
    gif_image(const gif_image &) = delete;
    gif_image &operator=(const gif_image &) = delete;

    int width() const { return gdImageSX(img); }
    int height() const { return gdImageSY(img); }
    int at(int x, int y) const { return gdImageGetPixel(img, x, y); }
    // Entries in the file's global colour table. The decoder keeps only the
    // colours up to the highest one used, so the palette is read from the file.
    int palette_size() const
    {
        if (raw.size() < 13 || !(raw[10] & 0x80))
            return 0;
        return 2 << (raw[10] & 7);
    }
    // The palette entry c of the file as 0xRRGGBB.
    unsigned rgb(int c) const
    {
        size_t at = 13 + 3 * (size_t)c;
        if (c >= palette_size() || at + 3 > raw.size())
            return 0xFFFFFFFFu;
        const unsigned char *p = (const unsigned char *)raw.data() + at;
        return (unsigned)p[0] << 16 | (unsigned)p[1] << 8 | p[2];
    }
    // How many pixels of the rectangle (both corners included) have colour c.
    int count(int x0, int y0, int x1, int y1, int c) const
    {
        int n = 0;
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
                n += at(x, y) == c;
        return n;
    }
    // How many pixels of the rectangle are not the grey background.
    int drawn(int x0, int y0, int x1, int y1) const
    {
        return (x1 - x0 + 1) * (y1 - y0 + 1) - count(x0, y0, x1, y1, 0);
    }
};

// Palette indices as the canvas allocates them.
enum { C_GREY, C_DKGREY, C_BLACK, C_WHITE, C_GREEN, C_ORANGE, C_BLUE, C_RED };

// The eight canvas colours, index order.
inline const unsigned canvas_palette[8] = {0xC0C0C0, 0x808080, 0x000000, 0xFFFFFF,
                                           0x00805C, 0xFF8000, 0x0000FF, 0xFF0000};

// A bar's top edge at (x, top): the black outline there, the background just
// above and the fill colour just below.
inline void expect_bar_top(const gif_image &g, int x, int top, int fill)
{
    EXPECT_EQ(g.at(x, top - 1), C_GREY) << "above the top at x=" << x;
    EXPECT_EQ(g.at(x, top), C_BLACK) << "top outline at x=" << x;
    EXPECT_EQ(g.at(x, top + 1), fill) << "fill below the top at x=" << x;
}

// Expects text drawn at (x, y) in colour, as gd draws it (upward when up):
// over the box of the glyphs' pixels, the image has the colour exactly where
// the text has ink. A wrong text, place or colour fails.
inline void expect_text(const gif_image &g, gdFontPtr font, int x, int y, const char *text,
                        int colour, bool up = false)
{
    gdImagePtr ref = gdImageCreate(g.width(), g.height());
    gdImageColorAllocate(ref, 0, 0, 0);
    int ink = gdImageColorAllocate(ref, 255, 255, 255);
    unsigned char *s = reinterpret_cast<unsigned char *>(const_cast<char *>(text));
    if (up)
        gdImageStringUp(ref, font, x, y, s, ink);
    else
        gdImageString(ref, font, x, y, s, ink);
    int x0 = g.width(), y0 = g.height(), x1 = -1, y1 = -1;
    for (int py = 0; py < g.height(); py++)
        for (int px = 0; px < g.width(); px++)
            if (gdImageGetPixel(ref, px, py) == ink) {
                if (px < x0) x0 = px;
                if (px > x1) x1 = px;
                if (py < y0) y0 = py;
                if (py > y1) y1 = py;
            }
    int wrong = 0;
    for (int py = y0; py <= y1; py++)
        for (int px = x0; px <= x1; px++)
            wrong += (gdImageGetPixel(ref, px, py) == ink) != (g.at(px, py) == colour);
    gdImageDestroy(ref);
    EXPECT_LE(x0, x1) << "\"" << text << "\" has no pixels";
    EXPECT_EQ(wrong, 0) << "\"" << text << "\" at (" << x << ", " << y << ")";
}
