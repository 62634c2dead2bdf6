// graphs/graphs.h -- the GIF graphs of the reports.
// Each function draws one image, writes it (replacing the file only when the
// write succeeded) and frees it; all return 0.
// Texts are drawn with gd's built-in fonts, whose glyphs are ISO 8859-2:
// titles and labels given here are composed of catalogue texts converted
// with graph_text and of names as they are.
#pragma once

#include <cstdint>

// 12-month graph of the index page; arrays indexed by month - 1, xfer in KB.
int year_graph4x(const char *fname, const char *title, int fmonth, const uint32_t *hits,
                 const uint32_t *files, const uint32_t *sites, const double *xfer);
// Daily graph of a month; arrays of 31 days, xfer in bytes.
int month_graph4(const char *fname, const char *title, int month, int year,
                 const uint32_t *hits, const uint32_t *files, const uint32_t *sites,
                 const double *xfer);
// Hourly graph of a month; arrays of 24 hours.
int day_graph2(const char *fname, const char *title, const uint32_t *hits,
               const uint32_t *files);
// Country pie chart: up to ten values (0 = none) with their labels.
int pie_chart(const char *fname, const char *title, uint32_t total, const uint32_t *values,
              const char *const *labels);
// The catalogue text in the set of gd's built-in fonts, ISO 8859-2; a
// character the fonts lack is drawn as its ASCII fallback.
const char *graph_text(const char *catalogue_text);
// Serial day number; modulo 7 it is the weekday, 0 = Sunday.
unsigned jdate(int day, int month, int year);

struct arc_points { int x, y, mx, my; };
// Edge point of the end angle and fill point of a slice, fractions 0..1.
arc_points *calc_arc(float start, float end);
