// report/page.cpp -- placeholder until the page frame exists.
#include "report/page.h"

// Sends text to out_fp one character at a time, so that stream must be open before anything is
// written.
FILE *out_fp;
time_t now;
char timestamp[32];
const char *const home_page = "https://statmill.example.org/";

char *cur_time() { return timestamp; }
void write_html_head(const char *) {}
void write_html_tail() {}
void write_html_escaped(const char *str)
{
    for (const char *p = str; *p; p++) {
        switch (*p) {
        case '&': fputs("&amp;", out_fp); break;
        case '<': fputs("&lt;", out_fp); break;
        case '>': fputs("&gt;", out_fp); break;
        // Quotes are replaced too, because callers also put this text inside double-quoted
        // attributes.
        case '"': fputs("&quot;", out_fp); break;
        default: putc(*p, out_fp); break;
        }
    }
}
