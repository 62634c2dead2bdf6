// report/text_out.h -- names from the log as the modern pages and the JSON
// files carry them: always well-formed UTF-8, whatever bytes the log held.
// A byte sequence that is not UTF-8 becomes one U+FFFD for each of its
// maximal parts (the practice Unicode recommends: "\xE2\x82" is one U+FFFD,
// "\xFF\xFE" two), so a page or file is never refused by its reader.
#pragma once

#include <cstddef>
#include <cstdio>

// The length (1 to 4) of the well-formed UTF-8 character that starts s,
// which holds len bytes (len >= 1); 0 when none starts there, and *bad then
// gets the length of the maximal part to replace (1 to 3).
size_t utf8_char_len(const unsigned char *s, size_t len, size_t *bad);
// Writes s for the text or an attribute value of an HTML page: & < > " and
// ' as references, a control character other than tab, line feed and
// carriage return, and what is not UTF-8, as U+FFFD.
void write_html_text(FILE *fp, const char *s);
// Writes s as a JSON string with its quotes: " and \ escaped, control
// characters as \n, \t ... or \u00XX, what is not UTF-8 as U+FFFD.
void write_json_string(FILE *fp, const char *s);
