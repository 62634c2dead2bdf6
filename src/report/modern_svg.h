// report/modern_svg.h -- the graphs of the modern pages, drawn as SVG inside
// the page from the same figures as the GIFs of the classic ones: bar
// charts of one to three panels (the daily, hourly and twelve-month graphs)
// and the countries' pie. Each is a figure whose <svg> is an image named by
// its title and a text that states its figures (role="img"); the table
// beside it stays the accessible form. The colours come from the style
// sheet, light or dark as the page's.
#pragma once

#include "report/numbers.h"

enum { CHART_SLOTS_MAX = 31, CHART_PANELS_MAX = 3, PIE_PARTS = 11 };
// The drawings' own units: a bar chart is CHART_W wide, the pie PIE_SIZE square.
constexpr int CHART_W = 560, PIE_SIZE = 220;

struct chart_panel {
    const char *series[2];          // "hits", "files" ...; series[1] null for one
    double v[2][CHART_SLOTS_MAX];   // the figures of each slot
    int bytes;                      // the figures are bytes: the maximum shows as a size
};

struct bar_chart {
    int slots;                               // 1 to CHART_SLOTS_MAX
    char label[CHART_SLOTS_MAX][16];         // the text under each slot (UTF-8)
    int bold[CHART_SLOTS_MAX];               // a label set in bold (weekend days)
    int panels;                              // 1 to CHART_PANELS_MAX
    chart_panel panel[CHART_PANELS_MAX];
};

// A chart of the usual panels, emptied: hits and files, then sites, then
// traffic (bytes), of which the first panels are drawn; slots of labels and
// figures to fill. One chart at a time: the same one is handed out again.
bar_chart *usage_chart(int slots, int panels);
// Its legend: the series of its panels, each with its catalogue text.
void usage_legend(const bar_chart *c);
// The height of a bar chart of that many panels, CHART_W wide.
int chart_height(int panels);
// Opens the figure and its image of width by height units (CHART_W by
// chart_height for bars, PIE_SIZE square for the pie), named id, with its
// title (UTF-8, plain text); the text that states its figures follows
// (written escaped by the caller), ended by chart_bars or pie_parts.
void chart_open(const char *id, const char *title, int width, int height);
// Ends the text, draws the panels and ends the image.
void chart_bars(const bar_chart *c);
// The legend under a chart: a swatch and the catalogue text of each
// series, then the end of the figure.
void chart_legend(const char *const *series, const char *const *catalogue_texts, int n);
// Ends the text and draws the pie of up to PIE_PARTS parts (the last, when
// not 0, the rest: "Other"), then ends the image; the caller writes its
// legend and ends the figure with chart_close.
void pie_parts(const double *values, int n, double total);
void chart_close();
