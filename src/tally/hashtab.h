// tally/hashtab.h -- the tally tables of sites, URLs, referrers and agents.
//
// Each table is 2048 chains with head insertion; the chains fix the walking
// order (buckets 0..2047, each chain from its head, newest first), which
// decides ties in the top tables and the order of the state file. Lookups do
// not walk the chains: an open-addressing index keyed by a 64-bit hash of
// (name, is-group) finds the same node a linear chain search would. Nodes
// and their names live in a pool that the table empties in one step.
// The index and the pool are the tables' own (tally/node_store.h); readers
// walk a table with tally/walk.h, never by its buckets.
//
// Parts: for the threaded record path the tables can be split into up to
// TALLY_PARTS_MAX parts by bucket number, each part a run of buckets with an
// index and a pool of its own, counted in by one thread. A bucket's chain
// is then built by one part only, in the order its names came, so the
// chains and every walk are what one table would have; the single-threaded
// program has one part.
#pragma once

#include <cstddef>
#include <cstdint>

enum { NODE_NORMAL = 0, NODE_HIDDEN = 1, NODE_GROUP = 2 };
enum { MAXHASH = 2048 };
enum { TALLY_PARTS_MAX = 8 };

// Name capacities in characters (the terminator comes on top).
enum { HNODE_CAP = 64, UNODE_CAP = 128, RNODE_CAP = 256, ANODE_CAP = 64 };

struct hnode {         // a site
    char *string;      // the name, terminated, stored in the table's pool
    int32_t flag;      // NODE_NORMAL, NODE_HIDDEN or NODE_GROUP
    uint32_t count;    // hits
    uint32_t files;    // hits with response code 200
    uint32_t day_count;// a month node: its hits of the day not yet in the day's table
    double xfer;       // bytes
    hnode *next;       // next node of the chain
    uint32_t len;      // strlen(string)
    uint32_t day_gen;  // a month node: the day for which the day_ fields are valid
    hnode *day_twin;   // a month node: its node in the day's table, once there
    double day_xfer;   // a month node: bytes of the day not yet in the day's table
    uint32_t day_files;// a month node: files of the day not yet in the day's table
};

struct unode {        // a URL
    char *string;
    int32_t flag;
    uint32_t count;
    uint32_t files;   // kept 0; carried in the state file only
    double xfer;
    unode *next;
    uint32_t len;
};

struct rnode {        // a referrer
    char *string;
    int32_t flag;
    uint32_t count;
    rnode *next;
    uint32_t len;
};

struct anode {        // a user agent
    char *string;
    int32_t flag;
    uint32_t count;
    anode *next;
    uint32_t len;
};

// Bump allocator: chunks kept for reuse when the table is emptied. (The
// index and the pool of each part are written by that part's thread alone:
// each takes whole cache lines, so the parts never share one.)
struct alignas(64) node_pool {
    struct pool_chunk *first;  // chunks in use, newest first
    struct pool_chunk *spare;  // emptied chunks, reused before new ones
    char *cur;                 // free space in the newest chunk
    size_t left;
    size_t chunk;              // room of a chunk; 0: a huge page's worth
    int grow;                  // each new chunk twice the last, up to a huge page's worth
};

// Open-addressing index beside the chains: slot = (hash, node).
struct alignas(64) node_index {
    struct index_slot *slots;
    size_t cap;   // power of two, 0 before the first insertion
    size_t used;
};

struct hnode_table { hnode *bucket[MAXHASH]; node_index index[TALLY_PARTS_MAX]; node_pool pool[TALLY_PARTS_MAX]; };
struct unode_table { unode *bucket[MAXHASH]; node_index index[TALLY_PARTS_MAX]; node_pool pool[TALLY_PARTS_MAX]; };
struct rnode_table { rnode *bucket[MAXHASH]; node_index index[TALLY_PARTS_MAX]; node_pool pool[TALLY_PARTS_MAX]; };
struct anode_table { anode *bucket[MAXHASH]; node_index index[TALLY_PARTS_MAX]; node_pool pool[TALLY_PARTS_MAX]; };

// The parts the tables are split into: 1 unless tally_split set more; and
// whether the parts count their new entries apart (tally_apart).
extern int tally_parts, tally_apart;
// The part that holds bucket b: the buckets are shared out in runs.
inline int part_of_bucket(unsigned b) { return (int)((b * (unsigned)tally_parts) / MAXHASH); }
// Splits the empty tables into k parts (1..TALLY_PARTS_MAX). Without apart
// (one part only, counted in by the main thread) a new entry raises the
// month's counters (t_site, dt_site, t_url, t_ref, t_agent) at once; with
// apart (parts counted in by threads of their own) each part counts its new
// entries apart, and tally_fold adds them to the month's counters while no
// part is at work.
void tally_split(int k, int apart);
void tally_fold();

extern hnode_table sd_htab;  // sites of the current day
extern hnode_table sm_htab;  // sites of the current month
extern unode_table um_htab;  // URLs of the month
extern rnode_table rm_htab;  // referrers of the month
extern anode_table am_htab;  // user agents of the month

extern uint32_t ul_bogus;    // counter passed where no total may change

// Bucket of a name: h = h*31 + (signed char)c over the name, then h & 0x7FF.
unsigned hash(const char *str);

// Add to the entry of that name and kind, creating it when needed; the
// counter is raised when a non-group node is created. 0 = done, 1 = no memory.
// put_rnode rewrites a name beginning with "-" in place to "- (Direct Request)",
// so str must be a writable buffer of at least 19 bytes. (The record path
// counts its records through tally_record, tally/record_tally.h; these serve
// the group entries and the state file.)
int put_hnode(const char *str, int type, uint32_t count, uint32_t file, uint64_t xfer,
              uint32_t *ctr, hnode_table *htab);
int put_unode(const char *str, int type, uint32_t count, uint64_t xfer, uint32_t *ctr,
              unode_table *htab);
int put_rnode(char *str, int type, uint32_t count, uint32_t *ctr, rnode_table *htab);
int put_anode(const char *str, int type, uint32_t count, uint32_t *ctr, anode_table *htab);

// The state restore adds stored byte totals whole, not through a 32-bit amount.
int put_hnode_xfer(const char *str, int type, uint32_t count, uint32_t file, double xfer,
                   uint32_t *ctr, hnode_table *htab);
int put_unode_xfer(const char *str, int type, uint32_t count, double xfer, uint32_t *ctr,
                   unode_table *htab);

// Free every node and leave all 2048 buckets empty. The table keeps its pool
// chunks and index slots for reuse.
void del_hlist(hnode_table *htab);
void del_ulist(unode_table *htab);
void del_rlist(rnode_table *htab);
void del_alist(anode_table *htab);

// Turn every chain round: the state restore adds the nodes in their stored
// (walking) order, which head insertion reverses.
void rev_hlist(hnode_table *htab);
void rev_ulist(unode_table *htab);
void rev_rlist(rnode_table *htab);
void rev_alist(anode_table *htab);

// The key of the tables' lookup hash (tally/node_store.h: name_hash64):
// draw_name_key draws a new one from the system's random source, once at the
// start of every run before anything is counted; set_name_key sets it (for
// the tests). The key changes no walk and no output, only where the index
// puts a name.
void draw_name_key();
void set_name_key(uint64_t k0, uint64_t k1);

// Test hook: while nonzero, every allocation of the tables fails as if memory
// were exhausted. Always 0 in the program.
extern int tally_fail_alloc;
