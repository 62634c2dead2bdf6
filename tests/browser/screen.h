// tests/browser/screen.h -- pixels of a screenshot and of the graphs, and the
// searches the browser tests make in them: where a graph was drawn, which
// colours it shows, how much of the page is more than background.
#pragma once

#include <gd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// An image as 0xRRGGBB pixels, row by row.
struct rgb_image {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[(size_t)y * (size_t)w + (size_t)x]; }
};

// A placed rectangle; w == 0 when nothing was found.
struct rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

inline rgb_image from_gd(gdImagePtr g)
{
    rgb_image img;
    if (g == nullptr)
        return img;
    img.w = gdImageSX(g);
    img.h = gdImageSY(g);
    img.px.resize((size_t)img.w * (size_t)img.h);
    for (int y = 0; y < img.h; y++)
        for (int x = 0; x < img.w; x++) {
            int c = gdImageGetTrueColorPixel(g, x, y);
            img.px[(size_t)y * (size_t)img.w + (size_t)x] =
                (uint32_t)(gdTrueColorGetRed(c) << 16 | gdTrueColorGetGreen(c) << 8 |
                           gdTrueColorGetBlue(c));
        }
    gdImageDestroy(g);
    return img;
}

// Reads a PNG or a GIF; an empty image when the file is missing or bad.
inline rgb_image load_image(const std::string &path, bool png)
{
    FILE *fp = fopen(path.c_str(), "rb");
    if (fp == nullptr)
        return {};
    gdImagePtr g = png ? gdImageCreateFromPng(fp) : gdImageCreateFromGif(fp);
    fclose(fp);
    return from_gd(g);
}

// Whether two colours agree within tol in each channel. A small tolerance
// lets a browser's colour conversion round differently without letting a
// broken-image icon or a scaled copy pass.
inline bool near_colour(uint32_t a, uint32_t b, int tol)
{
    for (int shift = 0; shift <= 16; shift += 8) {
        int d = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
        if (d > tol || d < -tol)
            return false;
    }
    return true;
}

// The first place, in reading order, where every pixel of part shows in
// whole at its own size; rect.w is 0 when there is none.
inline rect find_image(const rgb_image &whole, const rgb_image &part, int tol = 6)
{
    rect r;
    if (part.w == 0 || part.h == 0 || part.w > whole.w || part.h > whole.h)
        return r;
    for (int y = 0; y + part.h <= whole.h; y++)
        for (int x = 0; x + part.w <= whole.w; x++) {
            bool same = true;
            for (int py = 0; py < part.h && same; py++)
                for (int px = 0; px < part.w; px++)
                    if (!near_colour(whole.at(x + px, y + py), part.at(px, py), tol)) {
                        same = false;
                        break;
                    }
            if (same) {
                r.x = x;
                r.y = y;
                r.w = part.w;
                r.h = part.h;
                return r;
            }
        }
    return r;
}

// Pixels of the rectangle r of img that show colour c.
inline int count_colour(const rgb_image &img, const rect &r, uint32_t c, int tol = 6)
{
    int n = 0;
    for (int y = r.y; y < r.y + r.h; y++)
        for (int x = r.x; x < r.x + r.w; x++)
            n += near_colour(img.at(x, y), c, tol);
    return n;
}

// What the page shows outside the graphs: pixels other than the background,
// pixels dark enough to be text, and the rows that hold such text.
struct page_ink {
    long drawn = 0;
    long dark = 0;
    int text_rows = 0;
};

inline page_ink measure_ink(const rgb_image &img, uint32_t background,
                            const std::vector<rect> &skip)
{
    page_ink ink;
    for (int y = 0; y < img.h; y++) {
        int dark_in_row = 0;
        for (int x = 0; x < img.w; x++) {
            bool inside = false;
            for (const rect &r : skip)
                inside = inside || r.contains(x, y);
            if (inside)
                continue;
            uint32_t c = img.at(x, y);
            ink.drawn += !near_colour(c, background, 6);
            bool dark = ((c >> 16) & 0xFF) < 96 && ((c >> 8) & 0xFF) < 96 && (c & 0xFF) < 96;
            dark_in_row += dark;
        }
        ink.dark += dark_in_row;
        ink.text_rows += dark_in_row > 0;
    }
    return ink;
}
