// tests/e2e/console_text.h -- console output made comparable byte for byte:
// the parts that differ from run to run (seconds, system name) are masked.
#pragma once

#include <sstream>
#include <string>
#include <vector>

// Every "in 0.00" of the run summary becomes "in #".
inline std::string mask_seconds(std::string text)
{
    for (size_t at = text.find(" in "); at != std::string::npos; at = text.find(" in ", at + 1)) {
        size_t p = at + 4, q = p;
        while (q < text.size() && text[q] >= '0' && text[q] <= '9') q++;
        if (q == p || q + 3 > text.size() || text[q] != '.' || !isdigit((unsigned char)text[q + 1]) ||
            !isdigit((unsigned char)text[q + 2]))
            continue;
        text.replace(p, q + 3 - p, "#");
    }
    return text;
}

// The system's name and release in the banner "Statmill V.. (name release) .."
// become "#"; then the seconds are masked.
inline std::string mask_console(std::string text)
{
    if (text.rfind("Statmill V", 0) == 0) {
        size_t open = text.find(" ("), close = text.find(") ");
        size_t eol = text.find('\n');
        if (open != std::string::npos && close != std::string::npos && close < eol && open < close)
            text.replace(open + 2, close - open - 2, "#");
    }
    return mask_seconds(text);
}

inline std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}
