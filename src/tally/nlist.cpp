// tally/nlist.cpp -- name lists and the pattern match.
#include "tally/nlist.h"

#include <cstdlib>
#include <cstring>

#include "driver/say.h"
#include "lang/lang.h"

nlist *hidden_sites, *hidden_urls, *hidden_refs, *hidden_agents;
nlist *ignored_sites, *ignored_urls, *ignored_refs, *ignored_agents;
nlist *group_sites, *group_urls, *group_refs, *group_agents;
nlist *index_alias;
nlist *html_head, *html_post, *html_tail;

nlist *new_nlist(const char *str)
{
    size_t len = strlen(str);
    if (len > NLIST_SIZE - 1) {
        say_warning("[new_nlist] %s\n", msg_big_one);
        len = NLIST_SIZE - 1;
    }
    nlist *n = (nlist *)malloc(sizeof *n);
    if (n == nullptr)
        return nullptr;
    memcpy(n->string, str, len);
    n->string[len] = '\0';
    n->len = (unsigned)len;
    n->next = nullptr;
    return n;
}

int add_nlist(const char *str, nlist **list)
{
    nlist *n = new_nlist(str);
    if (n == nullptr)
        return 1;
    while (*list)
        list = &(*list)->next;
    *list = n;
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

int isinstr_len(const char *str, unsigned slen, const char *pattern, unsigned plen)
{
    if (plen > 0 && pattern[0] == '*') {
        if (plen == 1)
            return 1;
        // suffix pattern: the string ends with the text after "*" and is longer
        unsigned tlen = plen - 1;
        return slen > tlen && memcmp(str + slen - tlen, pattern + 1, tlen) == 0;
    }
    if (plen > 0 && pattern[plen - 1] == '*') {
        if (slen == 0)
            return 0;
        unsigned tlen = plen - 1;
        const char *star = (const char *)memchr(pattern, '*', plen);
        tlen = (unsigned)(star - pattern);
        return slen >= tlen && memcmp(str, pattern, tlen) == 0;
    }
    if (plen == 0)
        return 1;
    return memmem(str, slen, pattern, plen) != nullptr;
}

int isinstr(const char *str, const char *pattern)
{
    return isinstr_len(str, (unsigned)strlen(str), pattern, (unsigned)strlen(pattern));
}

nlist *isinlist(nlist *list, const char *str)
{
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
                     &index_alias, &html_head, &html_post, &html_tail};
    for (nlist **l : all)
        del_nlist(l);
}
