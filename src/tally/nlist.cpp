// tally/nlist.cpp -- name lists and the pattern match.
#include "tally/nlist.h"

#include <cstdlib>
#include <cstring>

#include "base/say.h"
#include "base/settings.h"
#include "lang/lang.h"

// Read by every thread of the threaded record path (see LINE_APART).
LINE_APART nlist *hidden_sites, *hidden_urls, *hidden_refs, *hidden_agents;
LINE_APART nlist *ignored_sites, *ignored_urls, *ignored_refs, *ignored_agents;
LINE_APART nlist *group_sites, *group_urls, *group_refs, *group_agents;
LINE_APART nlist *index_alias;
nlist *html_head, *html_post, *html_tail;
nlist *virtual_hosts;

nlist *new_nlist(const char *str)
{
    size_t len = strlen(str);
    if (len > NLIST_SIZE - 1) {
        say_warning("[new_nlist] %s\n", say_text(msg_big_one));
        len = NLIST_SIZE - 1;
    }
    nlist *n = (nlist *)malloc(sizeof *n);
    if (n == nullptr)
        return nullptr;
    memcpy(n->string, str, len);
    n->string[len] = '\0';
    n->len = (unsigned)len;
    n->next = nullptr;
    n->last = n;
    return n;
}

int add_nlist(const char *str, nlist **list)
{
    nlist *n = new_nlist(str);
    if (n == nullptr)
        return 1;
    if (*list == nullptr) {
        *list = n;
        return 0;
    }
    (*list)->last->next = n;
    (*list)->last = n;
    return 0;
}

void del_nlist(nlist **list)
{
    while (*list) {
        nlist *next = (*list)->next;
        free(*list);
        *list = next;
    }
}

// Suffix pattern ("*" first, at least two characters): compares from the
// ends. The string's first character is never compared, so the leading "*"
// stands for at least one character; a further "*" met while walking back
// matches whatever is left.
static int match_suffix(const char *str, unsigned slen, const char *pattern, unsigned plen)
{
    unsigned p = plen - 1;
    if (slen == 0)                       // the walk would start before the string
        return pattern[p] == '*';
    unsigned s = slen - 1;
    for (;;) {
        if (s == 0)
            return 0;
        if (pattern[p] == '*')
            return 1;
        if (pattern[p] != str[s])
            return 0;
        p--;
        s--;
        if (p == 0)
            return 1;
    }
}

// Prefix pattern (ends with "*", does not begin with one): compares from the
// starts up to the first "*"; the "*" may stand for nothing.
static int match_prefix(const char *str, unsigned slen, const char *pattern)
{
    if (slen == 0)
        return 0;
    unsigned p = 0, s = 0;
    for (;;) {
        if (pattern[p] == '*')
            return 1;
        if (pattern[p] != str[s])
            return 0;
        p++;
        s++;
        if (s == slen)
            return pattern[p] == '*';
    }
}

int isinstr_len(const char *str, unsigned slen, const char *pattern, unsigned plen)
{
    if (plen == 0)
        return 1;
    if (pattern[0] == '*')
        return plen == 1 ? 1 : match_suffix(str, slen, pattern, plen);
    if (pattern[plen - 1] == '*')
        return match_prefix(str, slen, pattern);
    return memmem(str, slen, pattern, plen) != nullptr;
}

int isinstr(const char *str, const char *pattern)
{
    return isinstr_len(str, (unsigned)strlen(str), pattern, (unsigned)strlen(pattern));
}

nlist *isinlist_len(nlist *list, const char *str, size_t len)
{
    for (; list; list = list->next)
        if (isinstr_len(str, (unsigned)len, list->string, list->len))
            return list;
    return nullptr;
}

nlist *isinlist(nlist *list, const char *str)
{
    if (list == nullptr)
        return nullptr;  // most lists are empty: no need to measure the text
    unsigned slen = (unsigned)strlen(str);
    for (; list; list = list->next)
        if (isinstr_len(str, slen, list->string, list->len))
            return list;
    return nullptr;
}

void reset_lists()
{
    nlist **all[] = {&hidden_sites, &hidden_urls, &hidden_refs, &hidden_agents,
                     &ignored_sites, &ignored_urls, &ignored_refs, &ignored_agents,
                     &group_sites, &group_urls, &group_refs, &group_agents,
                     &index_alias, &html_head, &html_post, &html_tail, &virtual_hosts};
    for (nlist **l : all)
        del_nlist(l);
}
