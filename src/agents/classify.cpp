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
#include <cstring>

#include "agents/agents.h"
#include "agents/rules.h"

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
static void group_span(const char *text, int matched, int g, const char **s, size_t *n)
{
    *s = text;
    *n = 0;
    if (g <= 0 || g >= matched)
        return;
    const PCRE2_SIZE *ov = pcre2_get_ovector_pointer(rule_match);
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
static void make_name(const agent_rule *r, int list, int k, const char *text, int matched,
                      char *out)
{
    size_t len = 0;
    const char *tpl = r->text[k];
    const char *s;
    size_t n;
    if (tpl == nullptr) {
        group_span(text, matched, default_group[list][k], &s, &n);
        append(out, CLASS_TEXT_SIZE, &len, s, n);
        out[len] = '\0';
        return;
    }
    for (const char *p = tpl; *p != '\0'; p++) {
        if (p[0] == '$' && p[1] >= '0' && p[1] <= '9') {
            group_span(text, matched, p[1] - '0', &s, &n);
            append(out, CLASS_TEXT_SIZE, &len, s, n);
            p++;
        } else {
            append(out, CLASS_TEXT_SIZE, &len, p, 1);
        }
    }
    trim(out, len);
}

// The number of groups set plus one when the rule matches, else 0. A match
// that hits a limit counts as no match.
static int try_rule(const agent_rule *r, const char *text, size_t len)
{
    int rc = r->jit ? pcre2_jit_match(r->re, (PCRE2_SPTR)text, len, 0, 0, rule_match,
                                      rule_context)
                    : pcre2_match(r->re, (PCRE2_SPTR)text, len, 0, 0, rule_match, rule_context);
    if (rc == 0)  // cannot happen: the match data has room for every group
        rc = (int)pcre2_get_ovector_count(rule_match);
    return rc > 0 ? rc : 0;
}

// Fills the names out[0..RULE_TEXTS) (each CLASS_TEXT_SIZE bytes, or null
// for a name the list does not give) from the first rule that decides.
static void run_list(int list, const char *text, size_t len, char *const out[RULE_TEXTS])
{
    for (int k = 0; k < RULE_TEXTS; k++)
        if (out[k] != nullptr)
            out[k][0] = '\0';
    const rule_list *l = &rule_lists[list];
    for (size_t i = 0; i < l->n; i++) {
        const agent_rule *r = &l->rules[i];
        int matched = try_rule(r, text, len);
        if (matched == 0)
            continue;
        make_name(r, list, 0, text, matched, out[0]);
        if (out[0][0] == '\0')
            continue;
        for (int k = 1; k < RULE_TEXTS; k++)
            if (out[k] != nullptr)
                make_name(r, list, k, text, matched, out[k]);
        return;
    }
    memcpy(out[0], "Other", sizeof "Other");
}

void classify_agent(const char *text, size_t len, agent_class *out)
{
    if (text == nullptr)
        text = "";
    char *const ua[RULE_TEXTS] = {out->family, out->major, out->minor, out->patch,
                                  out->patch_minor};
    char *const os[RULE_TEXTS] = {out->os, out->os_major, out->os_minor, out->os_patch,
                                  out->os_patch_minor};
    char *const dev[RULE_TEXTS] = {out->device, out->brand, out->model, nullptr, nullptr};
    run_list(LIST_UA, text, len, ua);
    run_list(LIST_OS, text, len, os);
    run_list(LIST_DEVICE, text, len, dev);
}
