// graphs/canvas.cpp -- the canvas every graph is drawn on, the scale labels,
// the bars, the file step and the weekday arithmetic of the daily graph.
#include "graphs/canvas.h"

#include <gdfontmb.h>
#include <gdfonts.h>

#include <cstdio>
#include <cstring>

#include "base/charset.h"
#include "base/say.h"
#include "graphs/graphs.h"
#include "lang/lang.h"
#include "persist/safe_file.h"

__thread gdImagePtr im;
__thread int grey, dkgrey, black, white, green, orange, blue, red;
__thread char maxvaltxt[MAXVALTXT_SIZE];

static __thread safe_file out;  // the GIF being written

void init_graph(const char *title, int w, int h)
{
    im = gdImageCreate(w, h);
    // The order fixes the palette indices 0..7; the pie chart relies on it.
    grey = gdImageColorAllocate(im, 192, 192, 192);
    dkgrey = gdImageColorAllocate(im, 128, 128, 128);
    black = gdImageColorAllocate(im, 0, 0, 0);
    white = gdImageColorAllocate(im, 255, 255, 255);
    green = gdImageColorAllocate(im, 0, 128, 92);
    orange = gdImageColorAllocate(im, 255, 128, 0);
    blue = gdImageColorAllocate(im, 0, 0, 255);
    red = gdImageColorAllocate(im, 255, 0, 0);

    // The white lines run one pixel further than the grey ones and cover the
    // end pixel of the previous pass, which gives the corners their seam.
    for (int i = 0; i < 5; i++) {
        gdImageLine(im, i, i, w - i, i, white);
        gdImageLine(im, i, i, i, h - i, white);
        gdImageLine(im, i, h - i - 1, w - i - 1, h - i - 1, dkgrey);
        gdImageLine(im, w - i - 1, i, w - i - 1, h - i - 1, dkgrey);
    }
    gdImageRectangle(im, 20, 25, w - 21, h - 21, black);
    gdImageRectangle(im, 19, 24, w - 22, h - 22, white);
    gdImageRectangle(im, 0, 0, w - 1, h - 1, black);
    draw_text(gdFontGetMediumBold(), 20, 8, title, blue);
}

const char *graph_text(const char *catalogue_text)
{
    return charset_text(catalogue_text, CHARSET_LATIN2);
}

void draw_text(gdFontPtr font, int x, int y, const char *text, int colour)
{
    // gd takes the text as a plain pointer but does not change it.
    gdImageString(im, font, x, y, reinterpret_cast<unsigned char *>(const_cast<char *>(text)),
                  colour);
}

static void draw_scale_text(int x, int base)
{
    int len = (int)strlen(maxvaltxt);
    gdImageStringUp(im, gdFontGetSmall(), x, base + 6 * len,
                    reinterpret_cast<unsigned char *>(maxvaltxt), black);
}

void scale_label_lu(unsigned long maxval, int x, int base)
{
    snprintf(maxvaltxt, sizeof maxvaltxt, "%lu", maxval);
    draw_scale_text(x, base);
}

void scale_label_f(double maxval, int x, int base)
{
    // A damaged history can hold any figure: a long label is cut, never overrun.
    snprintf(maxvaltxt, sizeof maxvaltxt, "%.0f", maxval);
    draw_scale_text(x, base);
}

static void fill_bar(int left, int top, int right, int bottom, int colour)
{
    gdImageFilledRectangle(im, left, top, right, bottom, colour);
    gdImageRectangle(im, left, top, right, bottom, black);
}

void draw_bar(double ratio, int left, int right, int bottom, int height, int colour)
{
    if (!(ratio > 0.0))
        return;
    if (ratio > 1.0)
        ratio = 1.0;  // never above the panel, whatever the caller passed
    fill_bar(left, (int)(bottom - ratio * height), right, bottom, colour);
}

void draw_bar_single(float ratio, int left, int right, int bottom, int height, int colour)
{
    if (!(ratio > 0.0f))
        return;
    if (ratio > 1.0f)
        ratio = 1.0f;
    float top = (float)bottom - ratio * (float)height;
    fill_bar(left, (int)top, right, bottom, colour);
}

void write_graph(const char *fname)
{
    if (safe_open(&out, fname) == nullptr) {
        say_warning("%s %s\n", say_text(msg_no_open), fname);
    } else {
        gdImageGif(im, out.fp);
        if (safe_commit(&out) != 0)
            say_warning("%s %s\n", say_text(msg_no_open), fname);
    }
    gdImageDestroy(im);
    im = nullptr;
}

unsigned jdate(int day, int month, int year)
{
    static const int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    if (month < 1 || month > 12)
        month = 1;
    // Wide arithmetic: a year from a damaged state file must not overflow.
    long long y = year;
    long long n = day + 365 * y + before[month - 1] + (y + 4) / 4 - (y / 100 - y / 400);
    int leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    if (leap && month <= 2)
        n--;
    return (unsigned)(n + 5);
}
