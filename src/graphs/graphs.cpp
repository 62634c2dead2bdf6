// graphs/graphs.cpp -- placeholder until the graphs exist.
#include "graphs/graphs.h"

// Nothing is drawn here and no file is written: the arguments go unused, and 0 is the value the
// header gives for graph functions.
int year_graph4x(const char *, const char *, int, const uint32_t *, const uint32_t *,
                 const uint32_t *, const double *) { return 0; }
int month_graph4(const char *, const char *, int, int, const uint32_t *, const uint32_t *,
                 const uint32_t *, const double *) { return 0; }
int day_graph2(const char *, const char *, const uint32_t *, const uint32_t *) { return 0; }
int pie_chart(const char *, const char *, uint32_t, const uint32_t *, const char *const *)
{
    return 0;
}
unsigned jdate(int, int, int) { return 0; }
static arc_points arc;
// Both fractions are ignored; callers share one zero-initialised object per process.
arc_points *calc_arc(float, float) { return &arc; }
