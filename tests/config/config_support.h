// tests/config/config_support.h -- what the configuration tests share.
#pragma once

#include <string>

#include "tally/nlist.h"

// The entries of a list, each followed by "|".
inline std::string list_text(const nlist *l)
{
    std::string s;
    for (; l; l = l->next)
        s += std::string(l->string) + "|";
    return s;
}

// What a step wrote on standard output and standard error.
struct console {
    std::string out, err;
};
