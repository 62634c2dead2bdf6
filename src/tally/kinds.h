// tally/kinds.h -- the month's browsers, operating systems and robots, and
// the URLs it answered with "404 Not Found".
//
// Each is a table of names like the other tally tables: 2048 chains with
// head insertion, which fix the walking order (buckets 0..2047 by the same
// bucket hash, each chain from its head) and so the order of ties in the top
// tables, and an index keyed by the 64-bit name hash that finds a node
// without walking its chain. A table counts its distinct names in total.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/logrec.h"
#include "tally/counters.h"
#include "tally/hashtab.h"

enum { KNODE_CAP = 256 };   // a browser, system or robot name, in characters
enum { FNODE_CAP = UNODE_CAP, FREF_CAP = RNODE_CAP };

struct knode {         // a browser and major version, a system, or a robot
    char *string;      // terminated, in the table's pool
    int32_t flag;      // NODE_NORMAL
    uint32_t count;    // hits
    uint32_t files;    // hits with response code 200
    double xfer;       // bytes
    knode *next;       // next node of the chain
    uint32_t len;
};

struct knode_table {
    knode *bucket[MAXHASH];
    node_index index;
    node_pool pool;
    uint32_t total;    // distinct names
};

struct fref;

struct fnode {         // a URL answered with 404
    char *string;
    int32_t flag;      // NODE_NORMAL, or NODE_HIDDEN when the URL hide list names it
    uint32_t count;    // hits
    fnode *next;
    uint32_t len;
    fref *refs;        // the referrers of its hits, oldest first
    fref *last_ref;
};

struct fref {          // a referrer of a URL's hits
    char *string;
    int32_t flag;      // NODE_NORMAL
    uint32_t count;
    fref *next;        // the URL's next referrer (newer)
    uint32_t len;
    const fnode *url;
};

struct fnode_table {
    fnode *bucket[MAXHASH];
    node_index index;      // the URLs
    node_index ref_index;  // (URL, referrer) pairs
    node_pool pool;
    uint32_t total;        // distinct URLs, hidden ones too
};

extern knode_table br_htab;  // browsers of the month ("Chrome 32"), people only
extern knode_table os_htab;  // operating systems of the month ("Windows 7"), people only
extern knode_table bot_htab; // robots of the month ("Googlebot")
extern fnode_table nf_htab;  // URLs of the month answered with 404

// The rows of their top tables (tally/counters.h: top_slots).
extern top_slots<knode> top_browsers, top_systems, top_robots;
extern top_slots<fnode> top_notfound;

// Adds count hits (files of them with code 200, xfer bytes) to the name
// str[0..len), cut to KNODE_CAP, creating its node when new. hash is
// tally_hash of the cut name, or 0 to have it taken here.
// 0 = done, 1 = no memory (the table unchanged).
int put_knode(const char *str, size_t len, uint64_t hash, uint32_t count, uint32_t files,
              double xfer, knode_table *t);
// The node of that name, created with no hits when new; null when memory is
// exhausted. It stays valid while knode_gen keeps its value: the record path
// keeps it beside the agent and adds to it directly.
knode *get_knode(const char *str, size_t len, uint64_t hash, knode_table *t);
// Raised whenever a table of browsers, systems or robots is emptied.
extern uint32_t knode_gen;

// Adds count hits to the missing URL url[0..len) (cut to FNODE_CAP), creating
// its node when new (hidden when the URL hide list names it). Null when
// memory is exhausted.
fnode *put_fnode(const char *url, size_t len, uint32_t count, fnode_table *t);
// Adds count hits to the referrer ref[0..len) (cut to FREF_CAP) of a URL's
// node. 0 = done, 1 = no memory.
int put_fref(fnode *url, const char *ref, size_t len, uint32_t count, fnode_table *t);
// The referrer that led to the URL most often; of equal ones, the one that
// came first. Null when its hits had no referrer.
const fref *top_fref(const fnode *url);

// A record's agent as the tables of browsers, systems and robots see it:
// the names the rules gave it, and the month's nodes of those names, which
// tally_kinds looks up at the agent's first record of a month and keeps here.
enum { KIND_BROWSER, KIND_SYSTEM, KIND_ROBOT, KIND_NAMES };
struct kind_names {
    int robot;                     // 1: counted under its robot name only
    const char *name[KIND_NAMES];  // "Chrome 32", "Windows 7", "Googlebot"
    uint32_t len[KIND_NAMES];
    knode *node[KIND_NAMES];       // valid while gen equals knode_gen
    uint32_t gen;
};

// What tally_kinds could not count for want of memory.
enum { KINDS_FAILED_NOTFOUND = 1, KINDS_FAILED_NAME = 2 };

// The record path's door into these tables. Counts the record (its fields
// as tally_record left them) in the tables that are on: a record answered
// with 404 under its URL and its referrer (a referrer "-" under
// "- (Direct Request)", as the referrer table names it); the record's agent
// under its browser and system, or, for a robot, under its robot name, when
// k is not null. Returns the KINDS_FAILED_ bits.
struct kinds_record {  // what these tables read of a record
    const char *url, *refer;
    size_t url_len, refer_len;
    int resp_code;
    uint64_t xfer;
};
int tally_kinds(const kinds_record *rec, kind_names *k);
// The 64-bit hash of text[0..len) that the tables use, for a table of the
// caller's own: the record path's table of the agents it has named.
uint64_t tally_text_hash(const char *text, size_t len);

// Frees every node and leaves the table empty (total 0).
void del_klist(knode_table *t);
void del_flist(fnode_table *t);
// Empties the four tables and their selection slots: the month is over.
void clear_kinds();
