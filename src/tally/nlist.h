// tally/nlist.h -- name lists and the pattern match.
// The hide, ignore and group lists, the index aliases and the user's HTML
// lines are each a singly linked list of nlist entries in the order added.
#pragma once

#include <cstddef>

enum { NLIST_SIZE = 81 };  // 80 characters and the terminator

struct nlist {
    char string[NLIST_SIZE];  // the entry's text, always terminated
    unsigned len;             // strlen(string), kept so matching need not count
    nlist *next;
    nlist *last;              // in a list's first entry: its last entry, where the next goes
};

extern nlist *hidden_sites, *hidden_urls, *hidden_refs, *hidden_agents;
extern nlist *ignored_sites, *ignored_urls, *ignored_refs, *ignored_agents;
extern nlist *group_sites, *group_urls, *group_refs, *group_agents;
extern nlist *index_alias;
extern nlist *html_head, *html_post, *html_tail;
extern nlist *virtual_hosts;  // VirtualHost: the only hosts whose records count, when set

// Allocates an entry holding str (cut to 80 characters with a warning).
// Returns null when memory is exhausted.
nlist *new_nlist(const char *str);
// Appends str at the end of *list, at once however long the list is.
// 0 = stored, 1 = no memory (list unchanged).
int add_nlist(const char *str, nlist **list);
// Frees every entry and leaves *list empty.
void del_nlist(nlist **list);
// The first entry, in list order, whose pattern matches str; null if none.
nlist *isinlist(nlist *list, const char *str);
// The same with the length of str known.
nlist *isinlist_len(nlist *list, const char *str, size_t len);
// 1 when pattern matches str, else 0 (the leading/trailing "*" rules).
int isinstr(const char *str, const char *pattern);
// The same with both lengths known.
int isinstr_len(const char *str, unsigned slen, const char *pattern, unsigned plen);

// Empties every list above (index_alias included); for start-up and tests.
void reset_lists();
