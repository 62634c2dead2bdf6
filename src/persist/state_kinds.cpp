// persist/state_kinds.cpp -- the state file sections of the tables of URLs
// not found, browsers, operating systems and robots.
//
//   [notfound]   "hits url" for each URL, each followed by its referrers,
//                "> hits referrer", oldest first
//   [browsers]   "hits files bytes name" for each browser
//   [systems]    the same for each operating system
//   [robots]     the same for each robot
//
// Numbers come first, so a line never begins with "[" whatever its name
// holds; the name is the rest of the line after one blank. A table's nodes
// are written chain by chain, each chain from its oldest node to its head,
// so that the reader, which puts each node at the head of its chain, builds
// the chains in the same order: the ties of the top tables come out as in
// one run. A section is written only while its table is on.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/say.h"
#include "lang/lang.h"
#include "persist/fields.h"
#include "persist/state_sections.h"
#include "tally/kinds.h"

// ---------------------------------------------------------------- writing

// The nodes of one chain, head first, for writing them the other way round.
static void **chain;
static size_t chain_cap;

// Notes the chain from head; its length, or 0 when there was no room for
// the notes (the caller then writes the chain head first: the numbers are
// kept, only the order of ties may differ).
template <typename Node> static size_t note_chain(Node *head)
{
    size_t n = 0;
    for (Node *p = head; p != nullptr; p = p->next) {
        if (n == chain_cap) {
            size_t cap = chain_cap ? chain_cap * 2 : 256;
            void **grown = (void **)realloc(chain, cap * sizeof *grown);
            if (grown == nullptr)
                return 0;
            chain = grown;
            chain_cap = cap;
        }
        chain[n++] = p;
    }
    return n;
}

static void write_knode(FILE *fp, const knode *n)
{
    fprintf(fp, "%lu %lu %.0f %s\n", (unsigned long)n->count, (unsigned long)n->files, n->xfer,
            n->string);
}

static void write_fnode(FILE *fp, const fnode *n)
{
    fprintf(fp, "%lu %s\n", (unsigned long)n->count, n->string);
    for (const fref *r = n->refs; r != nullptr; r = r->next)
        fprintf(fp, "> %lu %s\n", (unsigned long)r->count, r->string);
}

static void write_one(FILE *fp, const knode *n) { write_knode(fp, n); }
static void write_one(FILE *fp, const fnode *n) { write_fnode(fp, n); }

template <typename Node> static void write_table(FILE *fp, Node *const *bucket)
{
    for (int b = 0; b < MAXHASH; b++) {
        if (bucket[b] == nullptr)
            continue;
        size_t n = note_chain(bucket[b]);
        if (n == 0) {
            for (const Node *p = bucket[b]; p != nullptr; p = p->next)
                write_one(fp, p);
            continue;
        }
        while (n > 0)
            write_one(fp, (const Node *)chain[--n]);
    }
}

void write_notfound_section(FILE *fp) { write_table(fp, nf_htab.bucket); }
void write_browsers_section(FILE *fp) { write_table(fp, br_htab.bucket); }
void write_systems_section(FILE *fp) { write_table(fp, os_htab.bucket); }
void write_robots_section(FILE *fp) { write_table(fp, bot_htab.bucket); }

// ---------------------------------------------------------------- reading

// A count of hits as the sections write it.
static int take_count(const char **p, uint32_t *out)
{
    long long v;
    if (scan_count_field(p, 0, UINT32_MAX, &v) != 0)
        return 1;
    *out = (uint32_t)v;
    return 0;
}

// "hits files bytes name" into a table.
static int read_kind_line(const char *line, knode_table *t)
{
    uint32_t count, files;
    double xfer;
    const char *p = line;
    if (take_count(&p, &count) != 0 || take_count(&p, &files) != 0 ||
        scan_amount_field(&p, &xfer) != 0)
        return 1;
    size_t len = strlen(p);
    if (len > KNODE_CAP)  // longer than any name the program keeps
        return 1;
    if (put_knode(p, len, 0, count, files, xfer, t) != 0)
        say_warning("%s %s\n", say_text(msg_nomem_k), p);
    return 0;
}

int read_browsers_line(const char *line) { return read_kind_line(line, &br_htab); }
int read_systems_line(const char *line) { return read_kind_line(line, &os_htab); }
int read_robots_line(const char *line) { return read_kind_line(line, &bot_htab); }
void clear_browsers_section() { del_klist(&br_htab); }
void clear_systems_section() { del_klist(&os_htab); }
void clear_robots_section() { del_klist(&bot_htab); }

// The URL whose referrers follow; null before the first URL line. lost: the
// URL could not be added for want of memory, so its referrers are passed over.
static fnode *nf_url;
static int nf_lost;

void clear_notfound_section()
{
    del_flist(&nf_htab);
    nf_url = nullptr;
    nf_lost = 0;
}

int read_notfound_line(const char *line)
{
    uint32_t count;
    const char *p = line;
    if (p[0] == '>' && p[1] == ' ') {
        p += 2;
        if (take_count(&p, &count) != 0 || (nf_url == nullptr && !nf_lost) ||
            strlen(p) > FREF_CAP)
            return 1;
        if (nf_url != nullptr && put_fref(nf_url, p, strlen(p), count, &nf_htab) != 0)
            say_warning("%s %s\n", say_text(msg_nomem_nf), p);
        return 0;
    }
    if (take_count(&p, &count) != 0 || strlen(p) > FNODE_CAP)
        return 1;
    nf_url = put_fnode(p, strlen(p), count, &nf_htab);
    nf_lost = nf_url == nullptr;
    if (nf_lost)
        say_warning("%s %s\n", say_text(msg_nomem_nf), p);
    return 0;
}
