// tests/support/state_text.h -- state files as texts: the end section that
// save_state writes last, and the same month in the formats the reader
// takes besides its own (persist/state.h).
#pragma once

#include <cstdio>
#include <string>

#include "base/log_positions.h"

// The text and the end section that save_state writes after it.
inline std::string with_end(const std::string &text)
{
    char end[64];
    snprintf(end, sizeof end, "[end]\n%zu %016llx\n", text.size(),
             (unsigned long long)text_check(text.data(), text.size()));
    return text + end;
}

// The text without its end section.
inline std::string without_end(const std::string &text)
{
    size_t at = text.rfind("[end]\n");
    return at == std::string::npos ? text : text.substr(0, at);
}

// A saved file with the first numbers of line 95 alone, the end section
// dropped, and the other sections too unless keep_sections.
inline std::string with_line_95(const std::string &text, int numbers, bool keep_sections)
{
    std::string out;
    size_t at = 0;
    for (int line = 1; at < text.size(); line++) {
        size_t end = text.find('\n', at) + 1;
        std::string l = text.substr(at, end - at);
        if (line > 95 && l[0] == '[' && !keep_sections)
            break;
        if (line == 95) {
            size_t cut = 0;
            for (int k = 0; k < numbers; k++)
                cut = l.find_first_of(" \n", cut + 1);
            l = l.substr(0, cut) + "\n";
        }
        out += l;
        at = end;
    }
    return without_end(out);
}

// The month as an earlier version of this program wrote it: row 36 and 37
// on line 95, with the sections (or, before the logs' places were kept,
// without them), no end section.
inline std::string as_earlier_version(const std::string &text, bool sections)
{
    return with_line_95(text, 2, sections);
}

// The month in the plain format of the state file: row 36 alone on line 95,
// no sections.
inline std::string as_plain(const std::string &text) { return with_line_95(text, 1, false); }
