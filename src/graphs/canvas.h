// graphs/canvas.h -- what the graph files share: the image being drawn, its
// palette, the canvas, the scale labels, the bars and the file step.
// One graph at a time is drawn in each thread (the canvas is the thread's
// own: a month's close may draw its graphs on several threads at once);
// every graph function creates the image with init_graph() and ends with
// write_graph(), which also frees it.
#pragma once

#include <gd.h>

#include <cfloat>
#include <cmath>

extern __thread gdImagePtr im;  // the image being drawn, null between graphs

// Palette indices in allocation order (0 is the background of a new image).
extern __thread int grey, dkgrey, black, white, green, orange, blue, red;

enum { MAXVALTXT_SIZE = 32 };
extern __thread char maxvaltxt[MAXVALTXT_SIZE];  // the scale label being drawn

// Creates a w by h canvas in im: palette, bevel, inner frame, border, title.
void init_graph(const char *title, int w, int h);
// Draws text left to right with its top left corner at (x, y).
void draw_text(gdFontPtr font, int x, int y, const char *text, int colour);
// Scale labels: the maximum upward in the small font, ending at height base.
void scale_label_lu(unsigned long maxval, int x, int base);
void scale_label_f(double maxval, int x, int base);
// A bar from bottom up to ratio * height, filled and outlined; nothing for a
// ratio not above 0. The single form keeps the arithmetic of the top in
// single precision, for the panels whose ratio is a float.
void draw_bar(double ratio, int left, int right, int bottom, int height, int colour);
void draw_bar_single(float ratio, int left, int right, int bottom, int height, int colour);
// Converts to single precision the way the hardware does, without the
// undefined behaviour of a figure beyond the float range (a damaged file).
inline float to_single(double v)
{
    if (v > FLT_MAX) return INFINITY;
    if (v < -FLT_MAX) return -INFINITY;
    return (float)v;
}
// Writes im as a GIF to fname, replacing the file only when the write
// succeeded (a failure is reported and the old file stays), then frees im.
void write_graph(const char *fname);
