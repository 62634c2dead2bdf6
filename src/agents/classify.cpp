// agents/classify.cpp -- naming an agent text with the loaded rules.
//
// Each list is tried in file order. A rule decides when its regex matches
// somewhere in the text and the name it gives first (family, system or
// device) is not empty; otherwise the next rule is tried, and when none
// decides the name is "Other". A name comes from the rule's template, whose
// $1 to $9 stand for the regex's groups (an unmatched group is empty),
// with white space at both ends removed; a rule without a template for a
// name takes it from a fixed group. This is how ua-parser's own ports read
// the rules, so its test cases hold here.
//
// A rule is tried only when the agent holds one of the words its regex
// needs (prefilter.cpp): the rules it passes over could not have matched,
// so the first rule that decides is the same. Each thread matches with its
// own match data (thread_matcher), so agents are named in several threads
// at once.
#include <cstring>

#include "agents/agents.h"
#include "agents/rules.h"

// What naming an agent may cost in each list, in characters tried times the
// rules' weights, and what a try costs besides its characters. No agent of
// uap-core's test files and resources, of the real log of 10,000 lines and
// of the benchmark's real ones comes near it, even with 300 characters more
// in front or 500 behind; an agent crafted to make many rules search its
// thousands of characters stops there, and what is left of the list is not
// tried: the list names it "Other".
enum { LIST_BUDGET = 262144, TRY_COST = 64 };
uint64_t list_budget = LIST_BUDGET;

// The group that gives each name when the rule has no template (0: none).
static const int default_group[RULE_LISTS][RULE_TEXTS] = {
    {1, 2, 3, 4, 5},  // family, major, minor, patch, patch_minor
    {1, 2, 3, 4, 5},  // os and its versions
    {1, 0, 1, 0, 0},  // device, brand (only from a template), model
};

static int is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Appends s[0..n) to out (cap bytes), as much as fits; *len is what out holds.
static void append(char *out, size_t cap, size_t *len, const char *s, size_t n)
{
    size_t room = cap - 1 - *len;
    if (n > room)
        n = room;
    memcpy(out + *len, s, n);
    *len += n;
}

// Group g of the last match as a span of text; empty when it did not take part.
static void group_span(const agent_matcher *m, const char *text, int matched, int g,
                       const char **s, size_t *n)
{
    *s = text;
    *n = 0;
    if (g <= 0 || g >= matched)
        return;
    const PCRE2_SIZE *ov = pcre2_get_ovector_pointer(m->match);
    PCRE2_SIZE from = ov[2 * g], to = ov[2 * g + 1];
    if (from == PCRE2_UNSET || to < from)
        return;
    *s = text + from;
    *n = to - from;
}

// Removes white space at both ends of out[0..len) and terminates it.
static void trim(char *out, size_t len)
{
    size_t start = 0;
    while (start < len && is_blank(out[start]))
        start++;
    while (len > start && is_blank(out[len - 1]))
        len--;
    memmove(out, out + start, len - start);
    out[len - start] = '\0';
}

// One name of the rule that matched: its template with the groups put in,
// or its default group as it stands.
static void make_name(const agent_matcher *m, const agent_rule *r, int list, int k,
                      const char *text, int matched, char *out)
{
    size_t len = 0;
    const char *tpl = r->text[k];
    const char *s;
    size_t n;
    if (tpl == nullptr) {
        group_span(m, text, matched, default_group[list][k], &s, &n);
        append(out, CLASS_TEXT_SIZE, &len, s, n);
        out[len] = '\0';
        return;
    }
    for (const char *p = tpl; *p != '\0'; p++) {
        if (p[0] == '$' && p[1] >= '0' && p[1] <= '9') {
            group_span(m, text, matched, p[1] - '0', &s, &n);
            append(out, CLASS_TEXT_SIZE, &len, s, n);
            p++;
        } else {
            append(out, CLASS_TEXT_SIZE, &len, p, 1);
        }
    }
    trim(out, len);
}

// The number of groups set plus one when the rule matches with its start
// from from on (and up to the offset limit of the context), else 0. A match
// that hits a limit counts as no match.
static int search(agent_matcher *m, const agent_rule *r, const char *text, size_t len,
                  size_t from)
{
    int rc = r->jit ? pcre2_jit_match(r->re, (PCRE2_SPTR)text, len, from, 0, m->match, m->context)
                    : pcre2_match(r->re, (PCRE2_SPTR)text, len, from, 0, m->match, m->context);
    if (rc == 0)  // cannot happen: the match data has room for every group
        rc = (int)pcre2_get_ovector_count(m->match);
    return rc > 0 ? rc : 0;
}

// The rule tried on the agent, as one search from its start would: the
// leftmost match, or 0. On a long agent only the windows where a match can
// begin are searched, in order: the first match found begins before any
// other. *budget pays for what is tried; -1 when it could not.
static int try_rule(agent_matcher *m, const agent_rule *r, const char *text, size_t len,
                    uint64_t *budget)
{
    uint32_t n = len >= WINDOWS_FROM ? match_windows(m, r) : 0;
    if (n == 0) {
        uint64_t cost = ((uint64_t)len + TRY_COST) * r->weight;
        if (cost > *budget)
            return -1;
        *budget -= cost;
        return search(m, r, text, len, 0);
    }
    int matched = 0;
    for (uint32_t i = 0; i < n && matched == 0; i++) {
        const match_window *w = &m->windows[i];
        uint64_t cost = ((uint64_t)(w->to - w->from) + 1 + TRY_COST) * r->weight;
        if (cost > *budget) {
            matched = -1;
            break;
        }
        *budget -= cost;
        pcre2_set_offset_limit(m->context, w->to);
        matched = search(m, r, text, len, w->from);
    }
    pcre2_set_offset_limit(m->context, PCRE2_UNSET);
    return matched;
}

// Fills the names out[0..RULE_TEXTS) (each CLASS_TEXT_SIZE bytes, or null
// for a name the list does not give) from the first rule that decides.
static void run_list(agent_matcher *m, int filtered, int list, const char *text, size_t len,
                     char *const out[RULE_TEXTS])
{
    for (int k = 0; k < RULE_TEXTS; k++)
        if (out[k] != nullptr)
            out[k][0] = '\0';
    const rule_list *l = &rule_lists[list];
    uint64_t budget = list_budget;
    for (size_t i = 0; i < l->n; i++) {
        const agent_rule *r = &l->rules[i];
        if (filtered && !rule_may_match(m, r))
            continue;
        int matched = try_rule(m, r, text, len, &budget);
        if (matched < 0)
            break;  // the rest is not tried: "Other"
        if (matched == 0)
            continue;
        make_name(m, r, list, 0, text, matched, out[0]);
        if (out[0][0] == '\0')
            continue;
        for (int k = 1; k < RULE_TEXTS; k++)
            if (out[k] != nullptr)
                make_name(m, r, list, k, text, matched, out[k]);
        return;
    }
    memcpy(out[0], "Other", sizeof "Other");
}

int classify_agent(const char *text, size_t len, agent_class *out)
{
    if (text == nullptr)
        text = "";
    agent_matcher *m = thread_matcher();
    if (m == nullptr)
        return 1;
    int filtered = prefilter_on && find_words(m, text, len) == 0;
    char *const ua[RULE_TEXTS] = {out->family, out->major, out->minor, out->patch,
                                  out->patch_minor};
    char *const os[RULE_TEXTS] = {out->os, out->os_major, out->os_minor, out->os_patch,
                                  out->os_patch_minor};
    char *const dev[RULE_TEXTS] = {out->device, out->brand, out->model, nullptr, nullptr};
    run_list(m, filtered, LIST_UA, text, len, ua);
    run_list(m, filtered, LIST_OS, text, len, os);
    run_list(m, filtered, LIST_DEVICE, text, len, dev);
    return 0;
}
