// tally/hashtab.cpp -- the tally tables (first version: linear chain search,
// one allocation per node).
#include "tally/hashtab.h"

#include <cstdlib>
#include <cstring>

#include "driver/say.h"
#include "lang/lang.h"
#include "tally/nlist.h"

hnode_table sd_htab, sm_htab;
unode_table um_htab;
rnode_table rm_htab;
anode_table am_htab;
uint32_t ul_bogus;

unsigned hash_len(const char *str, size_t len)
{
    uint32_t h = 0;
    for (size_t i = 0; i < len; i++)
        h = h * 31u + (uint32_t)(int32_t)(signed char)str[i];
    return h & 0x7FF;
}

unsigned hash(const char *str) { return hash_len(str, strlen(str)); }

static bool same_kind(int a, int b)
{
    return a == b || (a != NODE_GROUP && b != NODE_GROUP);
}

template <typename Node>
static Node *find_node(Node *const *bucket, const char *str, size_t len, int type)
{
    for (Node *n = bucket[hash_len(str, len)]; n; n = n->next)
        if (n->len == len && memcmp(n->string, str, len) == 0 && same_kind(n->flag, type))
            return n;
    return nullptr;
}

template <typename Node>
static Node *new_node(const char *str, size_t len, size_t cap, const char *tag)
{
    size_t keep = len > cap ? cap : len;
    if (len > cap)
        say_warning("[%s] %s\n", tag, msg_big_one);
    Node *n = (Node *)calloc(1, sizeof(Node) + keep + 1);
    if (n == nullptr)
        return nullptr;
    n->string = (char *)(n + 1);
    memcpy(n->string, str, keep);
    n->string[keep] = '\0';
    n->len = (uint32_t)keep;
    return n;
}

template <typename Node, typename Table>
static Node *lookup_or_add(Table *t, const char *str, int type, size_t cap, const char *tag,
                           uint32_t *ctr, nlist *hide, bool *created)
{
    size_t len = strlen(str);
    size_t key = len > cap ? cap : len;
    *created = false;
    Node *n = find_node(t->bucket, str, key, type);
    if (n)
        return n;
    n = new_node<Node>(str, len, cap, tag);
    if (n == nullptr)
        return nullptr;
    n->flag = type;
    unsigned b = hash_len(n->string, n->len);
    n->next = t->bucket[b];
    t->bucket[b] = n;
    if (type != NODE_GROUP) {
        (*ctr)++;
        if (isinlist(hide, n->string))
            n->flag = NODE_HIDDEN;
    }
    *created = true;
    return n;
}

int put_hnode_xfer(const char *str, int type, uint32_t count, uint32_t file, double xfer,
                   uint32_t *ctr, hnode_table *htab)
{
    bool created;
    hnode *n = lookup_or_add<hnode>(htab, str, type, HNODE_CAP, "new_hnode", ctr,
                                    hidden_sites, &created);
    if (n == nullptr)
        return 1;
    n->count += count;
    n->files += file;
    n->xfer += xfer;
    return 0;
}

int put_hnode(const char *str, int type, uint32_t count, uint32_t file, uint64_t xfer,
              uint32_t *ctr, hnode_table *htab)
{
    return put_hnode_xfer(str, type, count, file, (double)xfer, ctr, htab);
}

int put_unode_xfer(const char *str, int type, uint32_t count, double xfer, uint32_t *ctr,
                   unode_table *htab)
{
    if (str[0] == '-')
        return 0;
    bool created;
    unode *n = lookup_or_add<unode>(htab, str, type, UNODE_CAP, "new_unode", ctr,
                                    hidden_urls, &created);
    if (n == nullptr)
        return 1;
    n->count += count;
    n->xfer += xfer;
    return 0;
}

int put_unode(const char *str, int type, uint32_t count, uint64_t xfer, uint32_t *ctr,
              unode_table *htab)
{
    return put_unode_xfer(str, type, count, (double)xfer, ctr, htab);
}

int put_rnode(char *str, int type, uint32_t count, uint32_t *ctr, rnode_table *htab)
{
    if (str[0] == '-')
        memcpy(str, "- (Direct Request)", 19);
    bool created;
    rnode *n = lookup_or_add<rnode>(htab, str, type, RNODE_CAP, "new_rnode", ctr,
                                    hidden_refs, &created);
    if (n == nullptr)
        return 1;
    n->count += count;
    return 0;
}

int put_anode(const char *str, int type, uint32_t count, uint32_t *ctr, anode_table *htab)
{
    if (str[0] == '-')
        return 0;
    bool created;
    anode *n = lookup_or_add<anode>(htab, str, type, ANODE_CAP, "new_anode", ctr,
                                    hidden_agents, &created);
    if (n == nullptr)
        return 1;
    n->count += count;
    return 0;
}

template <typename Table> static void del_list(Table *t)
{
    for (auto &head : t->bucket) {
        while (head) {
            auto *next = head->next;
            free(head);
            head = next;
        }
    }
}

void del_hlist(hnode_table *htab) { del_list(htab); }
void del_ulist(unode_table *htab) { del_list(htab); }
void del_rlist(rnode_table *htab) { del_list(htab); }
void del_alist(anode_table *htab) { del_list(htab); }

hnode *find_hnode_linear(const hnode_table *htab, const char *str, int type)
{
    size_t len = strlen(str);
    return find_node(htab->bucket, str, len > (size_t)HNODE_CAP ? (size_t)HNODE_CAP : len, type);
}
