// graphs/year_graph.cpp -- the 12-month bar graph of the index page: hits and
// files on the left, sites at the upper right, kilobytes at the lower right.
#include <gdfonts.h>

#include <cstring>

#include "graphs/canvas.h"
#include "graphs/graphs.h"
#include "lang/lang.h"

// The four legend texts on the label line, centred on x = 400.
static void draw_legend(void)
{
    // All four pointers are held at once, so a later graph_text call must leave the earlier
    // results intact.
    const char *const texts[4] = {graph_text(msg_h_hits), graph_text(msg_h_files),
                                  graph_text(msg_h_sites), graph_text(msg_h_xfer)};
    const int colours[4] = {green, blue, orange, red};
    int total = 0;
    for (const char *t : texts)
        total += (int)strlen(t);
    // Small font glyphs are 6 pixels wide and the 3 counts the gaps between texts: 20 characters
    // give 400 - 6 * 11 = 334.
    int x = 400 - 6 * ((total + 3) / 2);
    for (int i = 0; i < 4; i++) {
        draw_text(gdFontGetSmall(), x, 238, texts[i], colours[i]);
        x += ((int)strlen(texts[i]) + 1) * 6;
    }
}

int year_graph4x(const char *fname, const char *title, int fmonth, const uint32_t *hits,
                 const uint32_t *files, const uint32_t *sites, const double *xfer)
{
    // A month of 0 would make idx[0] -1, outside the arrays.
    if (fmonth < 1 || fmonth > 12)
        fmonth = 1;
    // Slot i of the graph shows month index idx[i], the oldest at the left.
    int idx[12];
    // With fmonth 4 the slots run 3 to 11, then 0 to 2: April to March.
    for (int i = 0; i < 12; i++)
        idx[i] = (fmonth - 1 + i) % 12;

    // Hits and files share this scale; starting at 1 keeps an empty year from dividing by zero.
    unsigned long maxval = 1;
    for (int i = 0; i < 12; i++) {
        if (hits[i] > maxval) maxval = hits[i];
        if (files[i] > maxval) maxval = files[i];
    }

    // Must come first: it sets the colour variables that draw_legend and the bars read.
    init_graph(title, 512, 256);
    gdImageLine(im, 305, 25, 305, 233, black);
    gdImageLine(im, 304, 25, 304, 233, white);
    gdImageLine(im, 305, 130, 490, 130, black);
    gdImageLine(im, 305, 129, 490, 129, white);

    for (int i = 0; i < 12; i++)
        draw_text(gdFontGetSmall(), 28 + 23 * i, 238, graph_text(s_month[idx[i]]), black);
    draw_legend();

    scale_label_lu(maxval, 8, 26);
    for (int i = 0; i < 12; i++)
        draw_bar((double)hits[idx[i]] / (double)maxval, 27 + 23 * i, 41 + 23 * i, 232, 203,
                 green);
    // Drawn after the hits and 5 pixels further right, so a files bar overlaps its month's hits
    // bar.
    for (int i = 0; i < 12; i++)
        draw_bar((double)files[idx[i]] / (double)maxval, 32 + 23 * i, 46 + 23 * i, 232, 203,
                 blue);

    unsigned long maxsite = 0;
    for (int i = 0; i < 12; i++)
        if (sites[i] > maxsite) maxsite = sites[i];
    if (maxsite == 0)
        maxsite = 1;
    scale_label_lu(maxsite, 493, 26);
    for (int i = 0; i < 12; i++)
        draw_bar((double)sites[idx[i]] / (double)maxsite, 311 + 15 * i, 321 + 15 * i, 127, 98,
                 orange);

    // A NaN fails the comparison below, so it never becomes the maximum.
    double maxxfer = 0.0;
    for (int i = 0; i < 12; i++)
        if (xfer[i] > maxxfer) maxxfer = xfer[i];
    if (!(maxxfer > 0.0))
        maxxfer = 1.0;
    scale_label_f(maxxfer, 493, 130);
    // A maximum beyond the float range becomes infinity: finite values then give 0 and infinite
    // ones NaN, and draw_bar_single draws neither.
    for (int i = 0; i < 12; i++)
        draw_bar_single(to_single(xfer[idx[i]]) / to_single(maxxfer), 311 + 15 * i, 321 + 15 * i, 232,
                        98, red);

    write_graph(fname);
    return 0;
}
