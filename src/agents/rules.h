// agents/rules.h -- the compiled rules (internal to agents/).
#pragma once

#include <cstddef>
#include <cstdint>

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
    // What trying it costs for each character of an agent (see classify.cpp):
    // 1 when PCRE2 knows the character a match begins with, more when every
    // place of the agent must be tried.
    uint32_t weight;
    // Its required literals (agents/literals.h) as sets of the prefilter's
    // words: sets_n sets from sets_at on; none: tried on every agent.
    uint32_t sets_at;
    uint32_t sets_n;
};

struct rule_list {
    agent_rule *rules;
    size_t n, cap;
};

extern rule_list rule_lists[RULE_LISTS];
// The largest capture count of the rules: each thread's match data holds it.
extern uint32_t rule_groups;
// Raised whenever rules are loaded or freed, so that a thread's matcher made
// for other rules is made anew.
extern unsigned rule_generation;

// Where a match may begin: from..to, both included.
struct match_window {
    uint32_t from, to;
};

// What one thread needs to match: a match data block large enough for every
// rule, a JIT stack, the match context that holds them and the limits, and
// the room of the prefilter (the agent in lower case, the words found and,
// on a long agent, where they stand).
struct agent_matcher {
    pcre2_match_data *match;
    pcre2_match_context *context;
    pcre2_jit_stack *stack;
    char *lowered;
    size_t lowered_cap;
    uint64_t *found;       // a bit for each word of the prefilter
    int places_kept;       // the places below are those of the agent
    uint32_t places_n;
    uint32_t *place_word, *place_at;  // each place of a word, in the order found
    uint32_t *word_first;  // the places grouped by word (see prefilter.cpp)
    uint32_t *by_word;
    match_window *windows;
    agent_matcher *next;   // all matchers made for the rules, for free_agent_rules
    unsigned generation;
};

// The calling thread's matcher for the loaded rules, made when it has none;
// null when memory is exhausted.
agent_matcher *thread_matcher();
// Frees every matcher made (with the rules).
void free_matchers();

// ------------------------------------------------------------ the prefilter

// Sets the rule's words from its regex, adding the new ones to the
// prefilter's; index_prefilter then indexes all of them, once every rule is
// read. 0 = done, 1 = no memory.
int add_rule_words(agent_rule *r, const char *regex);
int index_prefilter();
// The words of the prefilter.
uint32_t prefilter_words();
void free_prefilter();
// The words of the prefilter that text[0..len) holds: a bit each in m->found
// (m->lowered gets the text in lower case). 0 = done, 1 = no memory: then
// every rule is to be tried.
int find_words(agent_matcher *m, const char *text, size_t len);
// 1 when the rule may match an agent of whose words find_words found m->found.
int rule_may_match(const agent_matcher *m, const agent_rule *r);
// On an agent of WINDOWS_FROM characters or more: the windows, in m->windows
// in the agent's order, outside which no match of the rule can begin, and
// their number; 0 when the rule is to be tried from every place.
enum { WINDOWS_FROM = 256 };
uint32_t match_windows(agent_matcher *m, const agent_rule *r);
// 0 to try every rule on every agent, as without the prefilter (for the
// tests, which hold the two against each other); 1 in the program.
extern int prefilter_on;
// What naming an agent may cost in each list (classify.cpp); the tests set
// it higher to hold the prefilter against the rules tried one by one.
extern uint64_t list_budget;
