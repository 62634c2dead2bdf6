// agents/rules.cpp -- reading the rules file and compiling its regexes.
// Each record of a known list becomes one rule: its regex compiled by PCRE2
// (and by its JIT where that works; the interpreter is the fallback) and its
// name templates copied. Records of lists this program does not know are
// passed over, so a newer rules file with more lists still loads; anything
// unsound in a known list refuses the whole file.
#include <cstdlib>
#include <cstring>

#include "agents/agents.h"
#include "agents/rules.h"
#include "agents/yaml_list.h"

const char *const agent_rules_default = "/usr/share/uap-core/regexes.yaml";

rule_list rule_lists[RULE_LISTS];
pcre2_match_data *rule_match;
pcre2_match_context *rule_context;
static pcre2_jit_stack *rule_stack;
static int rules_loaded;

// Backtracking steps one rule may take on one agent: far more than any
// sound agent needs, and a bound on what a crafted one can cost.
enum { MATCH_LIMIT = 1000000, DEPTH_LIMIT = 10000 };
enum { JIT_STACK_START = 32 * 1024, JIT_STACK_MAX = 1024 * 1024 };

struct list_shape {
    const char *section;
    const char *keys[RULE_TEXTS];  // the record keys of the name templates
};

static const list_shape list_shapes[RULE_LISTS] = {
    {"user_agent_parsers",
     {"family_replacement", "v1_replacement", "v2_replacement", "v3_replacement",
      "v4_replacement"}},
    {"os_parsers",
     {"os_replacement", "os_v1_replacement", "os_v2_replacement", "os_v3_replacement",
      "os_v4_replacement"}},
    {"device_parsers", {"device_replacement", "brand_replacement", "model_replacement"}},
};

static void free_rule(agent_rule *r)
{
    pcre2_code_free(r->re);
    for (char *t : r->text)
        free(t);
}

void free_agent_rules()
{
    for (rule_list &l : rule_lists) {
        for (size_t i = 0; i < l.n; i++)
            free_rule(&l.rules[i]);
        free(l.rules);
        l = rule_list{};
    }
    pcre2_match_data_free(rule_match);
    pcre2_match_context_free(rule_context);
    pcre2_jit_stack_free(rule_stack);
    rule_match = nullptr;
    rule_context = nullptr;
    rule_stack = nullptr;
    rules_loaded = 0;
}

int agent_rules_loaded() { return rules_loaded; }

static int list_of(const char *section)
{
    for (int i = 0; i < RULE_LISTS; i++)
        if (strcmp(list_shapes[i].section, section) == 0)
            return i;
    return -1;
}

static int push_rule(rule_list *l, const agent_rule *r)
{
    if (l->n == l->cap) {
        size_t cap = l->cap ? l->cap * 2 : 256;
        agent_rule *grown = (agent_rule *)realloc(l->rules, cap * sizeof *grown);
        if (grown == nullptr)
            return 1;
        l->rules = grown;
        l->cap = cap;
    }
    l->rules[l->n++] = *r;
    return 0;
}

// The rule of one record; 0 = made, 1 = the record is unsound. *groups
// becomes the largest capture count seen.
static int make_rule(const yaml_item *item, int list, agent_rule *r, uint32_t *groups)
{
    *r = agent_rule{};
    const char *regex = yaml_item_value(item, "regex");
    const char *flag = yaml_item_value(item, "regex_flag");
    if (regex == nullptr || regex[0] == '\0')
        return 1;
    uint32_t options = 0;
    if (flag != nullptr && flag[0] != '\0') {
        if (strcmp(flag, "i") != 0)
            return 1;
        options |= PCRE2_CASELESS;
    }
    int err;
    PCRE2_SIZE offset;
    r->re = pcre2_compile((PCRE2_SPTR)regex, strlen(regex), options, &err, &offset, nullptr);
    if (r->re == nullptr)
        return 1;
    // Without the JIT (another processor, no executable memory) the
    // interpreter matches the same.
    r->jit = pcre2_jit_compile(r->re, PCRE2_JIT_COMPLETE) == 0;
    uint32_t n = 0;
    pcre2_pattern_info(r->re, PCRE2_INFO_CAPTURECOUNT, &n);
    if (n > *groups)
        *groups = n;
    for (int k = 0; k < RULE_TEXTS; k++) {
        const char *key = list_shapes[list].keys[k];
        const char *v = key != nullptr ? yaml_item_value(item, key) : nullptr;
        if (v == nullptr || v[0] == '\0')
            continue;
        r->text[k] = strdup(v);
        if (r->text[k] == nullptr) {
            free_rule(r);
            return 1;
        }
    }
    return 0;
}

// Reads every record of the open file into the lists. 0 = sound, else the
// line of the damage (at least 1).
static unsigned long read_rules(yaml_list_reader *in, uint32_t *groups)
{
    static yaml_item item;  // 16 KiB: not on the stack
    int got;
    while ((got = yaml_list_next(in, &item)) == 1) {
        int list = list_of(item.section);
        if (list < 0)
            continue;
        agent_rule r;
        if (make_rule(&item, list, &r, groups) != 0)
            return item.line;
        if (push_rule(&rule_lists[list], &r) != 0) {
            free_rule(&r);
            return item.line;
        }
    }
    return got == 0 ? 0 : (in->line != 0 ? in->line : 1);
}

static int make_match_blocks(uint32_t groups)
{
    rule_match = pcre2_match_data_create(groups + 1, nullptr);
    rule_context = pcre2_match_context_create(nullptr);
    rule_stack = pcre2_jit_stack_create(JIT_STACK_START, JIT_STACK_MAX, nullptr);
    if (rule_match == nullptr || rule_context == nullptr)
        return 1;
    pcre2_set_match_limit(rule_context, MATCH_LIMIT);
    pcre2_set_depth_limit(rule_context, DEPTH_LIMIT);
    if (rule_stack != nullptr)
        pcre2_jit_stack_assign(rule_context, nullptr, rule_stack);
    return 0;
}

int load_agent_rules(const char *path, unsigned long *line)
{
    free_agent_rules();
    *line = 0;
    yaml_list_reader in;
    if (yaml_list_open(&in, path) != 0)
        return RULES_NO_FILE;
    uint32_t groups = 0;
    unsigned long bad = read_rules(&in, &groups);
    yaml_list_close(&in);
    size_t total = rule_lists[LIST_UA].n + rule_lists[LIST_OS].n + rule_lists[LIST_DEVICE].n;
    if (bad == 0 && total == 0)
        bad = 1;
    if (bad != 0 || make_match_blocks(groups) != 0) {
        free_agent_rules();
        *line = bad;
        return RULES_DAMAGED;
    }
    rules_loaded = 1;
    return RULES_OK;
}
