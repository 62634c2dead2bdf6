// agents/rules.cpp -- reading the rules file and compiling its regexes.
// Each record of a known list becomes one rule: its regex compiled by PCRE2
// (and by its JIT where that works; the interpreter is the fallback) and its
// name templates copied. Records of lists this program does not know are
// passed over, so a newer rules file with more lists still loads; anything
// unsound in a known list refuses the whole file.
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "agents/agents.h"
#include "agents/rules.h"
#include "agents/yaml_list.h"

const char *const agent_rules_default = "/usr/share/uap-core/regexes.yaml";

rule_list rule_lists[RULE_LISTS];
uint32_t rule_groups;
unsigned rule_generation;
static std::atomic<int> rules_loaded;

// The matchers of every thread that matched since the rules were loaded.
static pthread_mutex_t matchers_lock = PTHREAD_MUTEX_INITIALIZER;
static agent_matcher *matchers;
static __thread agent_matcher *own_matcher;
static __thread unsigned own_generation;

// Backtracking steps one rule may take on one agent: far more than any
// sound agent needs, and a bound on what a crafted one can cost.
enum { MATCH_LIMIT = 1000000, DEPTH_LIMIT = 10000 };
enum { JIT_STACK_START = 32 * 1024, JIT_STACK_MAX = 1024 * 1024 };
// The cost of a character for a rule whose match may begin with any of many
// characters: measured on agents of 4,000 characters, such a rule takes 10
// to 250 times as long as one whose first character PCRE2 knows.
enum { WEIGHT_ANY_START = 64 };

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
    free_matchers();
    free_prefilter();
    rule_groups = 0;
    rule_generation++;
    rules_loaded = 0;
}

int agent_rules_loaded() { return rules_loaded; }

static void free_matcher(agent_matcher *m)
{
    pcre2_match_data_free(m->match);
    pcre2_match_context_free(m->context);
    pcre2_jit_stack_free(m->stack);
    free(m->lowered);
    free(m->found);
    free(m->place_word);
    free(m->place_at);
    free(m->word_first);
    free(m->by_word);
    free(m->windows);
    free(m);
}

void free_matchers()
{
    pthread_mutex_lock(&matchers_lock);
    while (matchers != nullptr) {
        agent_matcher *next = matchers->next;
        free_matcher(matchers);
        matchers = next;
    }
    pthread_mutex_unlock(&matchers_lock);
}

// A matcher for the loaded rules; null when memory is exhausted.
static agent_matcher *make_matcher()
{
    agent_matcher *m = (agent_matcher *)calloc(1, sizeof *m);
    if (m == nullptr)
        return nullptr;
    m->match = pcre2_match_data_create(rule_groups + 1, nullptr);
    m->context = pcre2_match_context_create(nullptr);
    m->stack = pcre2_jit_stack_create(JIT_STACK_START, JIT_STACK_MAX, nullptr);
    m->found = (uint64_t *)calloc((prefilter_words() + 63) / 64 + 1, sizeof *m->found);
    if (m->match == nullptr || m->context == nullptr || m->found == nullptr) {
        free_matcher(m);
        return nullptr;
    }
    pcre2_set_match_limit(m->context, MATCH_LIMIT);
    pcre2_set_depth_limit(m->context, DEPTH_LIMIT);
    if (m->stack != nullptr)
        pcre2_jit_stack_assign(m->context, nullptr, m->stack);
    return m;
}

agent_matcher *thread_matcher()
{
    // The rules change only while no thread matches (at start-up, and in
    // the tests between their runs), so the generation read here is stable.
    if (own_matcher != nullptr && own_generation == rule_generation)
        return own_matcher;
    agent_matcher *m = make_matcher();
    if (m == nullptr)
        return nullptr;
    pthread_mutex_lock(&matchers_lock);
    m->next = matchers;
    matchers = m;
    pthread_mutex_unlock(&matchers_lock);
    own_matcher = m;
    own_generation = rule_generation;
    return m;
}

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
    // The offset limit lets a search begin only in a window (classify.cpp).
    options |= PCRE2_USE_OFFSET_LIMIT;
    r->re = pcre2_compile((PCRE2_SPTR)regex, strlen(regex), options, &err, &offset, nullptr);
    if (r->re == nullptr)
        return 1;
    // Without the JIT (another processor, no executable memory) the
    // interpreter matches the same.
    r->jit = pcre2_jit_compile(r->re, PCRE2_JIT_COMPLETE) == 0;
    uint32_t first = 0;
    pcre2_pattern_info(r->re, PCRE2_INFO_FIRSTCODETYPE, &first);
    r->weight = first == 1 ? 1 : WEIGHT_ANY_START;
    uint32_t n = 0;
    pcre2_pattern_info(r->re, PCRE2_INFO_CAPTURECOUNT, &n);
    if (n > *groups)
        *groups = n;
    if (add_rule_words(r, regex) != 0) {
        free_rule(r);
        return 1;
    }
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
    if (bad != 0 || index_prefilter() != 0) {
        free_agent_rules();
        *line = bad;
        return RULES_DAMAGED;
    }
    rule_groups = groups;
    rule_generation++;
    rules_loaded = 1;
    return RULES_OK;
}
