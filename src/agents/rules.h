// agents/rules.h -- the compiled rules (internal to agents/).
#pragma once

#include <cstddef>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

// The three lists of the rules file, in its order of parsing an agent.
enum { LIST_UA, LIST_OS, LIST_DEVICE, RULE_LISTS };
enum { RULE_TEXTS = 5 };  // names a rule may give: family and up to four more

struct agent_rule {
    pcre2_code *re;
    int jit;  // 1 when the JIT compiled it
    // Templates of the names, null where the rule gives none. For the user
    // agent: family, major, minor, patch, patch_minor; for the system: os
    // and its four version parts; for the device: device, brand, model.
    char *text[RULE_TEXTS];
};

struct rule_list {
    agent_rule *rules;
    size_t n, cap;
};

extern rule_list rule_lists[RULE_LISTS];
// One match data block large enough for every rule, a JIT stack and the
// match context that holds the limits.
extern pcre2_match_data *rule_match;
extern pcre2_match_context *rule_context;
