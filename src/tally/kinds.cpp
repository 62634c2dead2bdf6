// tally/kinds.cpp -- the tables of browsers, systems, robots and missing URLs.
// Nodes and names are cut from each table's pool and found through its
// index, as in the other tally tables; the chains only fix the walking order.
#include "tally/kinds.h"

#include <cstdint>
#include <cstring>

#include "base/settings.h"
#include "tally/nlist.h"
#include "tally/node_store.h"

// A month has a few hundred browsers, systems and robots: their nodes come
// in chunks of 64 KiB, not of a huge page each.
enum { SMALL_CHUNK = 64 * 1024 - 64 };
// The pool's nonzero chunk size overrides the default of nearly 2 MiB, and with grow at 0 it stays
// at this size.
knode_table br_htab = {{}, {}, {nullptr, nullptr, nullptr, 0, SMALL_CHUNK, 0}, 0};
knode_table os_htab = {{}, {}, {nullptr, nullptr, nullptr, 0, SMALL_CHUNK, 0}, 0};
knode_table bot_htab = {{}, {}, {nullptr, nullptr, nullptr, 0, SMALL_CHUNK, 0}, 0};
fnode_table nf_htab;
top_slots<knode> top_browsers, top_systems, top_robots;
top_slots<fnode> top_notfound;

// A node now in its table: counted among the table's distinct names.
template <typename Node, typename Table> static Node *counted(Table *t, Node *n)
{
    // A failed allocation passes through as null and must not raise total.
    if (n != nullptr)
        t->total++;
    return n;
}

knode *get_knode(const char *str, size_t len, uint64_t hash, knode_table *t)
{
    // Names that agree in their first 256 characters share one node. The caller's hash is dropped
    // here because the index must be searched by the hash of the text that is stored.
    if (len > KNODE_CAP) {
        len = KNODE_CAP;
        hash = 0;
    }
    if (hash == 0)
        hash = name_hash64(str, len, false);
    knode *n = index_find<knode>(&t->index, hash, str, len, false);
    if (n == nullptr) {
        n = counted(t, make_node<knode>(t->bucket, &t->pool, &t->index, str, len, hash));
    }
    return n;
}

int put_knode(const char *str, size_t len, uint64_t hash, uint32_t count, uint32_t files,
              double xfer, knode_table *t)
{
    // The node is fetched before any counter changes, so a failure leaves the table as it was.
    knode *n = get_knode(str, len, hash, t);
    if (n == nullptr)
        return 1;
    n->count += count;
    n->files += files;
    n->xfer += xfer;
    return 0;
}

fnode *put_fnode(const char *url, size_t len, uint32_t count, fnode_table *t)
{
    if (len > FNODE_CAP)
        len = FNODE_CAP;
    uint64_t h = name_hash64(url, len, false);
    fnode *n = index_find<fnode>(&t->index, h, url, len, false);
    if (n == nullptr) {
        n = counted(t, make_node<fnode>(t->bucket, &t->pool, &t->index, url, len, h));
        if (n == nullptr)
            return nullptr;
        // The hide list is consulted only when the node is created. It gets the node's copy
        // because isinlist measures its text with strlen, and url comes with a length instead.
        if (isinlist(hidden_urls, n->string) != nullptr)
            n->flag = NODE_HIDDEN;
    }
    n->count += count;
    return n;
}

// A pair's index hash: the referrer's name hash, told apart by its URL.
static uint64_t pair_hash(const fnode *url, const char *ref, size_t len)
{
    // The node's address stands for the URL, which works because nodes stay put until the pool is
    // emptied.
    return name_hash64(ref, len, false) ^ ((uint64_t)(uintptr_t)url * 0x9E3779B97F4A7C15ull);
}

static fref *find_fref(const node_index *ix, uint64_t h, const fnode *url, const char *ref,
                       size_t len)
{
    // An index that has never grown has no slots, and cap - 1 would wrap round to a huge mask.
    if (ix->cap == 0)
        return nullptr;
    size_t mask = ix->cap - 1;
    // The probe wraps at the end: with cap 1024, slot 1023 is followed by slot 0. It ends because
    // index_reserve keeps at least a quarter of the slots empty.
    for (size_t i = (size_t)h & mask;; i = (i + 1) & mask) {
        const index_slot &s = ix->slots[i];
        if (s.node == nullptr)
            return nullptr;
        fref *r = (fref *)s.node;
        if (s.hash == h && r->url == url && r->len == len && same_name(r->string, ref, len))
            return r;
    }
}

int put_fref(fnode *url, const char *ref, size_t len, uint32_t count, fnode_table *t)
{
    if (len > FREF_CAP)
        len = FREF_CAP;
    uint64_t h = pair_hash(url, ref, len);
    fref *r = find_fref(&t->ref_index, h, url, ref, len);
    if (r == nullptr) {
        // A pair is in no chain of its own: the URL's list orders it.
        if (index_reserve(&t->ref_index) != 0)
            return 1;
        // Struct and text share one block. Room in the index was secured first, since index_insert
        // does not check for it, and nothing is linked until both steps have succeeded.
        r = (fref *)pool_alloc(&t->pool, sizeof(fref) + len + 1);
        if (r == nullptr)
            return 1;
        *r = fref{};
        r->string = (char *)(r + 1);
        memcpy(r->string, ref, len);
        r->string[len] = '\0';
        r->len = (uint32_t)len;
        index_insert(&t->ref_index, h, r);
        r->url = url;
        if (url->last_ref != nullptr)
            url->last_ref->next = r;
        else
            url->refs = r;
        url->last_ref = r;
    }
    r->count += count;
    return 0;
}

const fref *top_fref(const fnode *url)
{
    const fref *best = nullptr;
    // The strict comparison keeps the earlier of equals: counts 3, 5, 5 in list order give the
    // second referrer.
    for (const fref *r = url->refs; r != nullptr; r = r->next)
        if (best == nullptr || r->count > best->count)
            best = r;
    return best;
}

uint32_t knode_gen = 1;

void del_klist(knode_table *t)
{
    // Agents keep node pointers across records. The new value makes count_names look them up again
    // before the pool hands the same memory to other nodes.
    knode_gen++;
    memset(t->bucket, 0, sizeof t->bucket);
    index_clear(&t->index);
    pool_empty(&t->pool);
    t->total = 0;
}

void del_flist(fnode_table *t)
{
    memset(t->bucket, 0, sizeof t->bucket);
    index_clear(&t->index);
    // The pair index must go together with the pool: its slots point to frefs there, and its
    // hashes contain URL node addresses that will be used again.
    index_clear(&t->ref_index);
    pool_empty(&t->pool);
    t->total = 0;
}


void clear_kinds()
{
    del_flist(&nf_htab);
    del_klist(&br_htab);
    del_klist(&os_htab);
    del_klist(&bot_htab);
    clear_top_slots(&top_notfound);
    clear_top_slots(&top_browsers);
    clear_top_slots(&top_systems);
    clear_top_slots(&top_robots);
}

uint64_t tally_text_hash(const char *text, size_t len) { return name_hash64(text, len, false); }

static const char direct_request[] = "- (Direct Request)";

static int count_not_found(const kinds_record *rec)
{
    fnode *u = put_fnode(rec->url, rec->url_len, 1, &nf_htab);
    if (u == nullptr)
        return KINDS_FAILED_NOTFOUND;
    const char *ref = rec->refer;
    size_t ref_len = rec->refer_len;
    // The URL's hit is already counted; without a referrer the node's list may stay empty, and
    // top_fref then returns null.
    if (ref_len == 0)
        return 0;
    // The first character alone decides. The length leaves out the terminator: 19 bytes give 18.
    if (ref[0] == '-') {
        ref = direct_request;
        ref_len = sizeof direct_request - 1;
    }
    return put_fref(u, ref, ref_len, 1, &nf_htab) != 0 ? KINDS_FAILED_NOTFOUND : 0;
}

// The agent's nodes in this month's tables; those of tables that are off
// stay null.
static void find_kind_nodes(kind_names *k)
{
    // The order must follow KIND_BROWSER, KIND_SYSTEM, KIND_ROBOT, as the same index picks the
    // name, length and node.
    knode_table *const tables[KIND_NAMES] = {&br_htab, &os_htab, &bot_htab};
    const int on[KIND_NAMES] = {!k->robot && ntop_browsers != 0, !k->robot && ntop_systems != 0,
                                k->robot && ntop_robots != 0};
    for (int i = 0; i < KIND_NAMES; i++)
        k->node[i] = on[i] ? get_knode(k->name[i], k->len[i], 0, tables[i]) : nullptr;
    k->gen = knode_gen;
}

static int count_names(const kinds_record *rec, kind_names *k)
{
    if (k->gen != knode_gen)
        find_kind_nodes(k);
    // Worked out again here so that a null node of a table that is off is not taken for a failed
    // allocation.
    const int on[KIND_NAMES] = {!k->robot && ntop_browsers != 0, !k->robot && ntop_systems != 0,
                                k->robot && ntop_robots != 0};
    int failed = 0;
    for (int i = 0; i < KIND_NAMES; i++) {
        if (!on[i])
            continue;
        knode *n = k->node[i];
        if (n == nullptr) {
            // No table generation is 0, as knode_gen starts at 1 and rises. The other kinds of
            // this record are still counted.
            k->gen = 0;  // looked up again with the next record
            failed = KINDS_FAILED_NAME;
            continue;
        }
        n->count++;
        n->files += rec->resp_code == 200;
        n->xfer += (double)rec->xfer;
    }
    return failed;
}

int tally_kinds(const kinds_record *rec, kind_names *k)
{
    int failed = 0;
    // A 404 record is counted here and again under its agent below; a failure in one does not stop
    // the other.
    if (ntop_notfound != 0 && rec->resp_code == 404)
        failed |= count_not_found(rec);
    if (k != nullptr)
        failed |= count_names(rec, k);
    return failed;
}
