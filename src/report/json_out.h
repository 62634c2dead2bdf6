// report/json_out.h -- a JSON document written as it goes, for the JSON
// copies of the pages. Objects and arrays nest up to JSON_DEPTH_MAX; one
// opened with one_line set keeps its members, and all within it, on one
// line (a table's row), the others put each member on a line of its own.
// Strings go through write_json_string, so a name from the log comes out
// as well-formed UTF-8 whatever its bytes.
#pragma once

#include <cstdio>

enum { JSON_DEPTH_MAX = 8 };

struct json_out {
    FILE *fp;
    int depth;                    // containers open, the document's object included
    int members[JSON_DEPTH_MAX];  // members written so far in each
    char closer[JSON_DEPTH_MAX];  // '}' or ']'
    int one_line;                 // depth from which members stay on one line; 0: none
};

// Opens the document's object on fp.
void json_start(json_out *j, FILE *fp);
// Closes every container still open and ends the document with a newline.
void json_finish(json_out *j);
// Opens an object or an array as the member key (null inside an array).
// Beyond JSON_DEPTH_MAX nothing is opened (the writers never go so deep).
void json_object(json_out *j, const char *key, int one_line);
void json_array(json_out *j, const char *key, int one_line);
// Closes the innermost container.
void json_close(json_out *j);
// Members: a count; a figure that is a whole number (bytes, kilobytes:
// printed without a fraction, 0 for one that is no number or below 0); a
// string; true or false; null.
void json_count(json_out *j, const char *key, unsigned long long v);
void json_whole(json_out *j, const char *key, double v);
void json_text(json_out *j, const char *key, const char *s);
void json_bool(json_out *j, const char *key, int v);
void json_null(json_out *j, const char *key);
