// report/modern_svg.cpp -- the SVG graphs of the modern pages (modern_svg.h).
#include "report/modern_svg.h"

#include <cmath>
#include <cstdio>

#include "lang/lang.h"
#include "report/modern_page.h"
#include "report/page.h"
#include "report/text_out.h"

// The drawing's own units; the style sheet scales it to the column's width.
constexpr int FIRST_PANEL_H = 130;  // the hits and files panel
constexpr int OTHER_PANEL_H = 70;   // sites, traffic
constexpr int PANEL_GAP = 14;
// draw_panel takes this off a panel's height, so the tallest bar has 130 - 16 = 114 units in the
// first panel and 70 - 16 = 54 in the others.
constexpr int LABEL_H = 16;         // room for a panel's maximum above its bars
constexpr int AXIS_H = 18;          // room for the labels under the slots
constexpr int SIDE = 6;

static int panel_height(int p) { return p == 0 ? FIRST_PANEL_H : OTHER_PANEL_H; }

// Adds up the same heights and gaps that chart_bars steps through, so a change to the layout must
// be made in both. Three panels give 18 + 130 + (70 + 14) + (70 + 14) = 316.
int chart_height(int panels)
{
    int h = AXIS_H;
    for (int p = 0; p < panels; p++)
        h += panel_height(p) + (p > 0 ? PANEL_GAP : 0);
    return h;
}

// The ids of the title and the text are built from id, and aria-labelledby points at them, so id
// must be unique on the page. It is written unescaped. A width of exactly PIE_SIZE is what marks
// the pie and gets it the class that limits its size on screen.
void chart_open(const char *id, const char *title, int width, int height)
{
    fprintf(out_fp,
            "<figure>\n<svg viewBox=\"0 0 %d %d\" role=\"img\" aria-labelledby=\"%s-t %s-d\"%s>",
            width, height, id, id, width == PIE_SIZE ? " class=\"pie\"" : "");
    fprintf(out_fp, "<title id=\"%s-t\">", id);
    write_html_text(out_fp, title);
    fprintf(out_fp, "</title><desc id=\"%s-d\">", id);
}

bar_chart *usage_chart(int slots, int panels)
{
    static bar_chart c;  // large: kept out of the stack
    // Clears the figures of the chart handed out before. It also leaves series[1] null in the
    // second and third panels, which panel_max and draw_panel read as "one series".
    c = bar_chart{};
    // Kept within the arrays of bar_chart and above zero, since the slot width is a division by
    // slots: 0 becomes 1, 40 becomes 31.
    c.slots = slots < 1 ? 1 : slots > CHART_SLOTS_MAX ? CHART_SLOTS_MAX : slots;
    c.panels = panels < 1 ? 1 : panels > CHART_PANELS_MAX ? CHART_PANELS_MAX : panels;
    // All three panels are named whatever panels says; chart_bars stops after the first c->panels
    // of them.
    c.panel[0].series[0] = "hits";
    c.panel[0].series[1] = "files";
    c.panel[1].series[0] = "sites";
    c.panel[2].series[0] = "traffic";
    c.panel[2].bytes = 1;
    return &c;
}

void usage_legend(const bar_chart *c)
{
    static const char *const series[] = {"hits", "files", "sites", "traffic"};
    const char *const texts[] = {msg_h_hits, msg_h_files, msg_h_sites, msg_h_traffic};
    // The first panel holds two series and each later one a single series, hence one entry more
    // than panels: 2 for one panel, 4 for three. The order of the names above must follow that of
    // the panels.
    chart_legend(series, texts, c->panels + 1);
}

// The largest figure of both series together, so that hits and files share one scale. Negative,
// infinite and NaN figures are passed over; a panel without a positive figure gives 0.
static double panel_max(const chart_panel *p, int slots)
{
    double max = 0;
    for (int s = 0; s < 2; s++)
        if (p->series[s] != nullptr)
            for (int i = 0; i < slots; i++)
                if (std::isfinite(p->v[s][i]) && p->v[s][i] > max)
                    max = p->v[s][i];
    return max;
}

static void draw_panel(const chart_panel *p, int slots, int top, int height)
{
    double max = panel_max(p, slots);
    // The width between the side margins, shared out evenly: 548 / 12 = 45.67 units for months,
    // 548 / 31 = 17.68 for days.
    double slot_w = (double)(CHART_W - 2 * SIDE) / slots;
    int bottom = top + height;
    int bar_top = top + LABEL_H;
    double room = bottom - bar_top;
    number_text label = p->bytes ? size_text(max) : count_text((unsigned long long)max);
    fprintf(out_fp, "<text x=\"%d\" y=\"%d\">%s</text>", SIDE, top + 11, label.s);
    fprintf(out_fp, "<line class=\"ax\" x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\"/>", SIDE, bar_top,
            CHART_W - SIDE, bar_top);
    int series = p->series[1] != nullptr ? 2 : 1;
    // Two bars fill 76% of their slot side by side, a single one 70%; the remainder is the gap
    // between slots.
    double bar_w = series == 2 ? slot_w * 0.38 : slot_w * 0.7;
    for (int s = 0; s < series; s++) {
        fprintf(out_fp, "<g class=\"b-%s\">", p->series[s]);
        for (int i = 0; i < slots; i++) {
            double v = p->v[s][i];
            // The test of max comes before the division below: an empty panel keeps its lines and
            // its label but gets no bars.
            if (!(max > 0) || !std::isfinite(v) || v <= 0)
                continue;
            // The largest figure fills the room and half of it gives half the height. SVG's y
            // grows downwards, so the bar starts at bottom - h.
            double h = v / max * room;
            // Centres the slot's bars as a group, then moves the second series right by one bar.
            // With 12 slots the first slot's hits start at 6 + 5.48 = 11.5 and its files at 28.8.
            double x = SIDE + slot_w * i + (slot_w - series * bar_w) / 2 + s * bar_w;
            fprintf(out_fp, "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/>", x,
                    bottom - h, bar_w, h);
        }
        fputs("</g>", out_fp);
    }
    fprintf(out_fp, "<line class=\"ax\" x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\"/>\n", SIDE, bottom,
            CHART_W - SIDE, bottom);
}

void chart_bars(const bar_chart *c)
{
    int total_h = chart_height(c->panels);
    fputs("</desc>\n", out_fp);
    int top = 0;
    // With three panels the tops are 0, 144 and 228 and the last one ends at 298, which leaves the
    // AXIS_H units up to 316 for the slot labels.
    for (int p = 0; p < c->panels; p++) {
        if (p > 0)
            top += PANEL_GAP;
        draw_panel(&c->panel[p], c->slots, top, panel_height(p));
        top += panel_height(p);
    }
    double slot_w = (double)(CHART_W - 2 * SIDE) / c->slots;
    for (int i = 0; i < c->slots; i++) {
        // Of more than twelve slots, every second label is left out on a phone.
        int second = c->slots > 12 && i % 2 == 1;
        // The class "we" sets the label in bold and "l2" is hidden by the style sheet on narrow
        // screens. As i counts from 0, the labels of days 1, 3, 5 and so on stay.
        const char *cls = second ? (c->bold[i] ? " class=\"we l2\"" : " class=\"l2\"")
                                 : (c->bold[i] ? " class=\"we\"" : "");
        fprintf(out_fp, "<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\"%s>",
                SIDE + slot_w * (i + 0.5), total_h - 4, cls);
        write_html_text(out_fp, c->label[i]);
        fputs("</text>", out_fp);
    }
    fputs("\n</svg>\n", out_fp);
}

// The two arrays run in parallel and hold at least n entries; a series name becomes part of the
// swatch's class. The figure ends here, so chart_close must not follow.
void chart_legend(const char *const *series, const char *const *catalogue_texts, int n)
{
    fputs("<ul class=\"legend\">", out_fp);
    for (int i = 0; i < n; i++) {
        fprintf(out_fp, "<li><span class=\"sw b-%s\"></span>", series[i]);
        put_text(catalogue_texts[i]);
        fputs("</li>", out_fp);
    }
    fputs("</ul>\n</figure>\n", out_fp);
}

// A point on the pie's rim at the fraction f of the turn, from the top, clockwise.
static void rim_point(double f, double *x, double *y)
{
    // The same radius and centre stand as literals in the circle and path of pie_parts and must
    // change with these. The fraction 0 gives (110, 10), a quarter (210, 110).
    const double r = 100, c = 110;
    double a = f * 2 * M_PI;
    *x = c + r * sin(a);
    *y = c - r * cos(a);
}

// A part's class comes from its index in values, not from its place among the parts drawn, so
// skipped parts do not shift the colours away from the caller's legend.
void pie_parts(const double *values, int n, double total)
{
    fputs("</desc>\n", out_fp);
    double sum = 0;
    for (int i = 0; i < n; i++)
        if (std::isfinite(values[i]) && values[i] > 0)
            sum += values[i];
    // A total below the sum would make the slices run past a full turn and overlap. A larger one
    // leaves the unclaimed share of the pie empty.
    if (total < sum)
        total = sum;
    double at = 0;
    for (int i = 0; i < n && total > 0; i++) {
        double v = values[i];
        if (!std::isfinite(v) || v <= 0)
            continue;
        double f = v / total;
        if (f >= 0.9999) {  // one part is the whole pie: an arc cannot draw it
            fprintf(out_fp, "<circle class=\"p%d\" cx=\"110\" cy=\"110\" r=\"100\"/>\n", i);
            break;
        }
        double x0, y0, x1, y1;
        rim_point(at, &x0, &y0);
        rim_point(at + f, &x1, &y1);
        // The flag after the rotation picks the longer arc for a part above one half; without it a
        // part of 0.75 would get the arc of the other 0.25. The 1 after it draws clockwise, as
        // rim_point turns.
        fprintf(out_fp,
                "<path class=\"p%d\" d=\"M110 110L%.2f %.2fA100 100 0 %d 1 %.2f %.2fZ\"/>\n", i,
                x0, y0, f > 0.5 ? 1 : 0, x1, y1);
        at += f;
    }
    fputs("</svg>\n", out_fp);
}

void chart_close() { fputs("</figure>\n", out_fp); }
