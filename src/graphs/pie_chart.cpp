// graphs/pie_chart.cpp -- the usage-by-country pie chart of a monthly page:
// up to ten slices in the order given, a white remainder for the rest, and a
// legend right-aligned at x = 480.
#include <gdfontmb.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphs/canvas.h"
#include "graphs/graphs.h"
#include "lang/lang.h"

enum { PIE_LABEL_SIZE = 128 };

static __thread arc_points arc;  // the result of the last calc_arc()

arc_points *calc_arc(float start, float end)
{
    const double two_pi = 6.283185307179586;
    double a = end * two_pi;
    double m = (start + end) / 2 * two_pi;  // the sum stays in single precision
    arc.x = (int)(cos(a) * 119 + 156);
    arc.y = (int)(sin(a) * 99 + 150);
    arc.mx = (int)(cos(m) * 80 + 156);
    arc.my = (int)(sin(m) * 66 + 150);
    return &arc;
}

// "label (pct%)" right-aligned at 480, with a black shadow one pixel down right.
static void draw_pie_label(const char *label, int pct, int y, int colour)
{
    char text[PIE_LABEL_SIZE];
    snprintf(text, sizeof text, "%s (%d%%)", label, pct);  // a long label is cut
    int x = 480 - 7 * (int)strlen(text);
    gdFontPtr font = gdFontGetMediumBold();
    draw_text(font, x + 1, y + 1, text, black);
    draw_text(font, x, y, text, colour);
}

// The share of value in total as a whole percent, halves up. A total of 0 or
// a value above the total (both only after a damaged state file) never gives
// a share outside 0..100.
static int whole_percent(uint32_t value, uint32_t total)
{
    double share = total == 0 ? 0.0 : (double)value / (double)total;
    if (share > 1.0)
        share = 1.0;
    return (int)((share + 0.005) * 100);
}

int pie_chart(const char *fname, const char *title, uint32_t total, const uint32_t *values,
              const char *const *labels)
{
    init_graph(title, 512, 300);
    // Palette indices 8 to 13: the slices address the palette by number.
    gdImageColorAllocate(im, 0, 255, 255);
    gdImageColorAllocate(im, 255, 255, 0);
    gdImageColorAllocate(im, 128, 0, 128);
    gdImageColorAllocate(im, 128, 255, 192);
    gdImageColorAllocate(im, 255, 0, 255);
    gdImageColorAllocate(im, 255, 196, 128);

    // The rim: the crescent between the pie and a lower arc, filled black.
    gdImageArc(im, 156, 150, 240, 200, 0, 360, black);
    gdImageArc(im, 156, 160, 238, 198, 2, 178, black);
    gdImageFillToBorder(im, 156, 251, black, black);

    arc_points *pt = calc_arc(0.0f, 0.0f);
    gdImageLine(im, 156, 150, pt->x, pt->y, black);

    int p = 0;  // percent drawn so far
    int y = 47;
    for (int i = 0; i < 10; i++) {
        if (values[i] == 0 || p >= 100)
            continue;
        int pct = whole_percent(values[i], total);
        if (pct <= 0)
            break;
        float start = to_single(p / 100.0);
        float end;
        if (p + pct >= 100) {
            end = 1.0f;
            p = 100;
        } else {
            end = to_single((p + pct) / 100.0);
            p += pct;
        }
        pt = calc_arc(start, end);
        gdImageLine(im, 156, 150, pt->x, pt->y, black);
        gdImageFillToBorder(im, pt->mx, pt->my, black, i + 4);
        draw_pie_label(labels[i] != nullptr ? labels[i] : "", pct, y, i + 4);
        y += 20;
    }

    // The rest is white; the start radius closes it.
    if (p < 100) {
        pt = calc_arc(to_single(p / 100.0), 1.0f);
        gdImageFillToBorder(im, pt->mx, pt->my, black, white);
        draw_pie_label(graph_text(msg_h_other), 100 - p, y, white);
    }

    write_graph(fname);
    return 0;
}
