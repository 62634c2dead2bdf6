// report/modern_page.cpp -- the frame of the modern pages and the parts they
// share (see modern_page.h).
#include "report/modern_page.h"

#include <cstdio>
#include <ctime>

#include "base/settings.h"
#include "lang/lang.h"
#include "report/page.h"
#include "report/text_out.h"
#include "tally/current_time.h"
#include "tally/nlist.h"

// Prints the frame and the shared building blocks of the modern pages to the global out_fp, which
// the page writer must have set beforehand. modern_open writes everything down to the end of the
// page header and modern_close everything from the end of the main element. Sections go between
// them, each holding a heading and its charts or tables. Most calls come in pairs that open and
// close an element, so leaving one out or swapping them breaks the nesting. Catalogue texts go
// through put_text.
extern const char *const modern_style;  // modern_style.cpp

// A null text writes nothing and does not reach page_text.
void put_text(const char *catalogue_text)
{
    write_html_text(out_fp, catalogue_text != nullptr ? page_text(catalogue_text) : "");
}


// The strings go out as they stand, without escaping, so markup in them takes effect. An empty
// list prints nothing.
static void write_lines(const nlist *list)
{
    for (const nlist *p = list; p != nullptr; p = p->next)
        fprintf(out_fp, "%s\n", p->string);
}

// The time of generation as figures only, the same in every language:
// "2015-05-20 23:59 UTC", and in the form a machine reads for <time>.
static void write_generated()
{
    cur_time();  // sets now: SOURCE_DATE_EPOCH or the clock
    struct tm tm;
    struct tm *tp = local_time ? localtime_r(&now, &tm) : gmtime_r(&now, &tm);
    // Both start empty, so if the time cannot be converted the element is still written, only
    // without figures.
    char shown[48] = "", machine[32] = "";
    if (tp != nullptr) {
        if (local_time)
            strftime(shown, sizeof shown, "%Y-%m-%d %H:%M %Z", &tm);
        else
            strftime(shown, sizeof shown, "%Y-%m-%d %H:%M GMT", &tm);
        // The machine form ends in Z and so is made from UTC even when the visible time is local:
        // 01:59 at two hours ahead on 21 May gives 23:59Z on 20 May.
        struct tm utc;
        if (gmtime_r(&now, &utc) != nullptr)
            strftime(machine, sizeof machine, "%Y-%m-%dT%H:%MZ", &utc);
    }
    fprintf(out_fp, "<time datetime=\"%s\">", machine);
    write_html_text(out_fp, shown);
    fputs("</time>", out_fp);
}

void modern_open(const char *period, const char *json_name)
{
    const char *host = hname != nullptr ? hname : "";
    const char *title = msg_title != nullptr ? msg_title : page_text(msg_title_default);
    fprintf(out_fp, "<!DOCTYPE html>\n<html lang=\"%s\">\n<head>\n<meta charset=\"utf-8\">\n",
            page_text(html_lang));
    fputs("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
          "<meta name=\"color-scheme\" content=\"light dark\">\n",
          out_fp);
    fprintf(out_fp, "<meta name=\"generator\" content=\"Statmill %s\">\n", version);
    fprintf(out_fp, "<title>%s ", title);
    write_html_text(out_fp, host);
    fputs(" - ", out_fp);
    write_html_text(out_fp, period);
    fputs("</title>\n", out_fp);
    if (json_name != nullptr)
        fprintf(out_fp, "<link rel=\"alternate\" type=\"application/json\" href=\"%s\">\n",
                json_name);
    fprintf(out_fp, "<style>%s</style>\n</head>\n", modern_style);
    // Configured head lines take the place of the body tag, so none is written here when they are
    // present.
    if (html_head == nullptr)
        fputs("<body>\n", out_fp);
    else
        write_lines(html_head);
    fprintf(out_fp, "<header>\n<h1>%s ", title);
    write_html_text(out_fp, host);
    fputs("</h1>\n<p class=\"meta\">", out_fp);
    put_text(msg_hhdr_sp);
    fputs(": <strong>", out_fp);
    write_html_text(out_fp, period);
    fputs("</strong><br>", out_fp);
    put_text(msg_hhdr_gt);
    fputs(" ", out_fp);
    write_generated();
    fputs("</p>\n", out_fp);
    write_lines(html_post);
    fputs("</header>\n", out_fp);
}

void modern_close()
{
    // The main element ended here was opened by modern_links_close, or by the index page itself.
    fputs("</main>\n<footer>\n<p>", out_fp);
    put_text(msg_gen_by);
    fprintf(out_fp, " <a href=\"%s\">Statmill %s</a></p>\n", home_page, version);
    write_lines(html_tail);
    fputs("</footer>\n</body>\n</html>\n", out_fp);
}

void modern_links_open() { fputs("<nav>\n<ul>\n", out_fp); }

// The anchor must equal the one given to modern_section_open, which becomes the section's id.
void modern_link(const char *anchor, const char *catalogue_text)
{
    fprintf(out_fp, "<li><a href=\"#%s\">", anchor);
    put_text(catalogue_text);
    fputs("</a></li>\n", out_fp);
}

void modern_links_close() { fputs("</ul>\n</nav>\n<main>\n", out_fp); }

void modern_section_open(const char *anchor, int wide)
{
    // The anchor serves twice: DAYSTATS names the section and DAYSTATS-h its heading, which labels
    // the section. The heading stays open for the caller's text.
    fprintf(out_fp, "<section id=\"%s\"%s aria-labelledby=\"%s-h\">\n<h2 id=\"%s-h\">", anchor,
            wide ? " class=\"wide\"" : "", anchor, anchor);
}

void modern_heading_end() { fputs("</h2>\n", out_fp); }

void modern_month_heading(const char *anchor, int wide, const char *catalogue_text)
{
    modern_section_open(anchor, wide);
    put_text(catalogue_text);
    fputs(" ", out_fp);
    put_text(l_month[cur_month - 1]);
    fprintf(out_fp, " %d", cur_year);
    modern_heading_end();
}

void modern_section_close() { fputs("</section>\n", out_fp); }

void modern_table_open(const char *anchor)
{
    // Pass the anchor of the section around the table, so that the label finds that section's
    // heading. The tabindex lets the keyboard reach and scroll a wide table.
    fprintf(out_fp,
            "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-labelledby=\"%s-h\">\n"
            "<table>\n",
            anchor);
}

void modern_table_close() { fputs("</table>\n</div>\n", out_fp); }

void head_cell(const char *catalogue_text, const char *series, int colspan)
{
    fputs("<th scope=\"col\"", out_fp);
    // A cell covers one column by default, so 1 or less needs no attribute.
    if (colspan > 1)
        fprintf(out_fp, " colspan=\"%d\"", colspan);
    // The series name picks a style class: "hits" gives c-hits. Null leaves the heading without
    // one.
    if (series != nullptr)
        fprintf(out_fp, " class=\"c-%s\"", series);
    fputs(">", out_fp);
    put_text(catalogue_text);
    fputs("</th>", out_fp);
}

void head_text_cell(const char *catalogue_text)
{
    fputs("<th scope=\"col\" class=\"name\">", out_fp);
    put_text(catalogue_text);
    fputs("</th>", out_fp);
}

void count_cell(unsigned long long v) { fprintf(out_fp, "<td>%s</td>", count_text(v).s); }

void share_cell(double v, double total)
{
    fprintf(out_fp, "<td class=\"pc\">%s</td>", share_text(v, total).s);
}

void size_cell(double bytes) { fprintf(out_fp, "<td>%s</td>", size_text(bytes).s); }

void name_cell_open() { fputs("<td class=\"name\">", out_fp); }

void name_cell_close() { fputs("</td>", out_fp); }

void row_open(int group)
{
    // A row is shaded only when it is a group and the setting asks for it. Either way row_close
    // ends it.
    fputs(group && shade_groups ? "<tr class=\"group\">" : "<tr>", out_fp);
}

void row_close() { fputs("</tr>\n", out_fp); }
