// graphs/month_graph.cpp -- the daily and the hourly bar graph of a month.
#include <gdfonts.h>

#include "graphs/canvas.h"
#include "graphs/graphs.h"

// Day and hour labels: " 0" to " 9", then "10" to "31".
static const char *const numchar[32] = {
    " 0", " 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", "10",
    "11", "12", "13", "14", "15", "16", "17", "18", "19", "20", "21",
    "22", "23", "24", "25", "26", "27", "28", "29", "30", "31"};

static __thread unsigned julday;  // weekday of the day being labelled, counted up

// b may be null, as for the sites panel, which has a single series. A month without counts gives 1
// instead of 0, because the callers divide by the result.
static unsigned long max_of(const uint32_t *a, const uint32_t *b, int n)
{
    unsigned long m = 0;
    for (int i = 0; i < n; i++) {
        if (a[i] > m) m = a[i];
        if (b != nullptr && b[i] > m) m = b[i];
    }
    return m == 0 ? 1 : m;
}

int month_graph4(const char *fname, const char *title, int month, int year,
                 const uint32_t *hits, const uint32_t *files, const uint32_t *sites,
                 const double *xfer)
{
    // Reduced modulo 7 so that 0 is Sunday. For 1 March 2024 jdate gives 739317, which leaves 5, a
    // Friday.
    julday = jdate(1, month, year) % 7;
    init_graph(title, 512, 400);
    gdImageLine(im, 21, 180, 490, 180, black);
    gdImageLine(im, 21, 179, 490, 179, white);
    gdImageLine(im, 21, 280, 490, 280, black);
    gdImageLine(im, 21, 279, 490, 279, white);

    // Always 31 labels; Saturdays and Sundays in green.
    for (int d = 1; d <= 31; d++) {
        // julday runs on past 6 within the month, hence the modulo in the test: from a start of 5,
        // days 2 and 3 reach 6 and 7 and turn green.
        int colour = (julday % 7 == 6 || julday % 7 == 0) ? green : black;
        draw_text(gdFontGetSmall(), 25 + 15 * (d - 1), 382, numchar[d], colour);
        julday++;
    }

    unsigned long maxval = max_of(hits, files, 31);
    scale_label_lu(maxval, 8, 26);
    float fmax = (float)maxval;
    // Hits go first: the files bar of the same day starts 3 pixels further right and is painted
    // over them. A full bar rises from 176 to 29, just inside the frame.
    for (int i = 0; i < 31; i++)
        draw_bar_single((float)hits[i] / fmax, 26 + 15 * i, 33 + 15 * i, 176, 147, green);
    for (int i = 0; i < 31; i++)
        draw_bar_single((float)files[i] / fmax, 29 + 15 * i, 36 + 15 * i, 176, 147, blue);

    // Sites get a scale of their own, so their bars can't be compared in height with those of the
    // upper panel.
    maxval = max_of(sites, nullptr, 31);
    scale_label_lu(maxval, 8, 180);
    fmax = (float)maxval;
    for (int i = 0; i < 31; i++)
        draw_bar_single((float)sites[i] / fmax, 26 + 15 * i, 36 + 15 * i, 276, 92, orange);

    // The label is in kilobytes, the bars in bytes.
    double maxxfer = 0.0;
    for (int i = 0; i < 31; i++)
        if (xfer[i] > maxxfer) maxxfer = xfer[i];
    if (!(maxxfer > 0.0))
        maxxfer = 1.0;
    scale_label_f(maxxfer / 1024, 8, 280);
    // The quotient is formed in double and only then narrowed, unlike the counts above, which are
    // narrowed first.
    for (int i = 0; i < 31; i++)
        draw_bar_single(to_single(xfer[i] / maxxfer), 26 + 15 * i, 36 + 15 * i, 375, 91, red);

    // Must come last: it frees im, so no drawing call may follow.
    write_graph(fname);
    return 0;
}

int day_graph2(const char *fname, const char *title, const uint32_t *hits,
               const uint32_t *files)
{
    init_graph(title, 512, 256);
    // Hours count from 0, so numchar is indexed directly and its entries above 23 stay unused
    // here.
    for (int h = 0; h < 24; h++)
        draw_text(gdFontGetSmall(), 33 + 19 * h, 238, numchar[h], black);

    unsigned long maxval = max_of(hits, files, 24);
    scale_label_lu(maxval, 8, 26);
    float fmax = (float)maxval;
    for (int h = 0; h < 24; h++)
        draw_bar_single((float)hits[h] / fmax, 30 + 19 * h, 41 + 19 * h, 232, 203, green);
    for (int h = 0; h < 24; h++)
        draw_bar_single((float)files[h] / fmax, 34 + 19 * h, 45 + 19 * h, 232, 203, blue);

    write_graph(fname);
    return 0;
}
