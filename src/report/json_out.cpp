// report/json_out.cpp -- the JSON document writer (see json_out.h).
#include "report/json_out.h"

#include <cmath>

#include "report/text_out.h"

// The separator before a member, its indent, and its key.
static void member_start(json_out *j, const char *key)
{
    // depth counts the open containers, so the innermost one has its state at index depth - 1; the
    // document's own object is at index 0.
    int d = j->depth - 1;
    // The count is tested before it is raised, so the first member gets no comma.
    if (j->members[d]++ > 0)
        putc(',', j->fp);
    if (j->one_line != 0 && j->depth >= j->one_line) {
        putc(' ', j->fp);
    } else {
        putc('\n', j->fp);
        for (int i = 0; i < j->depth; i++)
            fputs("  ", j->fp);
    }
    if (key != nullptr) {
        write_json_string(j->fp, key);
        fputs(": ", j->fp);
    }
}

static void open_container(json_out *j, const char *key, char open, char close, int one_line)
{
    if (j->depth >= JSON_DEPTH_MAX)
        return;
    member_start(j, key);
    putc(open, j->fp);
    j->closer[j->depth] = close;
    j->members[j->depth] = 0;
    j->depth++;
    // Only the outermost one-line container records its depth. One nested inside leaves the value
    // alone, so closing it does not end the single line early.
    if (one_line && j->one_line == 0)
        j->one_line = j->depth;
}

void json_start(json_out *j, FILE *fp)
{
    j->fp = fp;
    j->depth = 1;
    j->members[0] = 0;
    j->closer[0] = '}';
    j->one_line = 0;
    putc('{', fp);
}

void json_object(json_out *j, const char *key, int one_line)
{
    open_container(j, key, '{', '}', one_line);
}

void json_array(json_out *j, const char *key, int one_line)
{
    open_container(j, key, '[', ']', one_line);
}

void json_close(json_out *j)
{
    if (j->depth <= 0)
        return;
    // d is now the closed container's index and d + 1 the depth it had. A month's row in
    // index.json sits at depth 3 with one_line 3, so closing it ends with a space and brace and
    // resets one_line, and the next row starts a new line.
    int d = --j->depth;
    if (j->one_line != 0 && d + 1 >= j->one_line) {
        // An empty container is closed right after its opening character.
        if (j->members[d] > 0)
            putc(' ', j->fp);
    } else if (j->members[d] > 0) {
        putc('\n', j->fp);
        for (int i = 0; i < d; i++)
            fputs("  ", j->fp);
    }
    putc(j->closer[d], j->fp);
    if (j->one_line == d + 1)
        j->one_line = 0;
}

void json_finish(json_out *j)
{
    while (j->depth > 0)
        json_close(j);
    putc('\n', j->fp);
}

void json_count(json_out *j, const char *key, unsigned long long v)
{
    member_start(j, key);
    fprintf(j->fp, "%llu", v);
}

void json_whole(json_out *j, const char *key, double v)
{
    member_start(j, key);
    // JSON has no notation for infinity or NaN.
    fprintf(j->fp, "%.0f", std::isfinite(v) && v > 0 ? v : 0.0);
}

void json_text(json_out *j, const char *key, const char *s)
{
    member_start(j, key);
    write_json_string(j->fp, s != nullptr ? s : "");
}

void json_bool(json_out *j, const char *key, int v)
{
    member_start(j, key);
    fputs(v ? "true" : "false", j->fp);
}

void json_null(json_out *j, const char *key)
{
    member_start(j, key);
    fputs("null", j->fp);
}
