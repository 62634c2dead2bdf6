// tally/parts.h -- the threaded record path's door into the tally tables.
//
// The tables are split into parts by bucket (hashtab.h), and each part is
// counted in by a thread of its own. The records come in blocks, whose
// names were hashed where the records were parsed; the main thread goes
// through a block in log order and lists the records to count, and the
// day closes between them; every part thread goes through the same list
// and counts the names that fall in its part. So every chain grows as it
// would in one thread, and the tables, the walks over them and the
// counters come out the same. A part looks its names up several records
// ahead, so that the index slots and the nodes are loaded by the time it
// counts them. What a part says (a table out of memory) it keeps in its
// sink of the block, under the record's key (base/say.h).
//
// With no part threads started the main thread counts each record itself,
// at once (tally_send), in one part.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "base/say.h"
#include "input/logrec.h"
#include "tally/hashtab.h"

// A record's names as the tables count them, with their hashes and parts,
// and the group entries it is counted under: made by tally_names_of where
// the record is parsed. The names are terminated texts that stay as they
// are until the parts have counted them.
struct tally_names {
    // First what tells which parts count the record, and its bytes (what
    // the main thread reads of it).
    uint8_t part_host, part_url, part_ref, part_agent;
    uint8_t want_url, want_ref, want_agent;
    uint8_t direct;   // the referrer is counted as "- (Direct Request)"
    uint8_t is_file;  // response code 200
    uint8_t group_part[4];  // the part of each kind of group, or NO_GROUP
    uint64_t xfer;
    uint32_t host_len, url_len, refer_len, agent_len;
    uint64_t h_host, h_url, h_ref, h_agent;
    const char *host, *url, *refer, *agent;
    const char *group[4];  // the pattern of each kind of group (record_tally.h), or null
};
enum { NO_GROUP = 0xFF };

// What tally_record would count of rec (the record as cleaned, its lengths
// in len): the names (pointing into rec), their hashes and parts; no groups
// (the caller sets group and group_part for those it counts).
void tally_names_of(const log_struct *rec, const log_lengths *len, tally_names *n);

// Starts k part threads (1..TALLY_PARTS_MAX) over the tables split into k
// parts counted apart (tally_split(k, 1)), before anything is counted in
// them. 0 = started, 1 = not (no thread or no memory): the caller splits the
// tables back into one part, which the main thread counts in itself.
int tally_threads_start(int k);
// Waits for the parts to finish and ends their threads.
void tally_threads_stop();
// Part threads running, 0 when the main thread counts itself.
extern int tally_threads;

// A block of records for the parts, owned by the caller: the names of
// record i at names + i * stride, the record's say key first_key + i *
// SAY_STEPS, one sink for each part, and for each part room for items_cap
// items (at items + part * items_cap): twice as many as records, since an
// item is a record to count in that part, or a day's close before the next
// record.
struct tally_block {
    const char *names;
    size_t stride;
    uint64_t first_key;
    say_sink *sinks;
    uint32_t *items;
    int items_cap;
    // Written by the tally door only.
    uint64_t number;
    int items_n[TALLY_PARTS_MAX];
    // The items each part may count, and whether more come: moved by the
    // main thread, polled by the parts, apart from the fields before them
    // (which lines the fields of a batch share with each other showed as a
    // quarter of a run's time once).
    alignas(64) std::atomic<uint64_t> ready[TALLY_PARTS_MAX];
};

// The main thread's side, with part threads running: begins a block (the
// records from now on are its records), counts its record i, and ends it.
// tally_close_day, meanwhile, adds a close to the block.
void tally_block_begin(tally_block *b);
void tally_block_count(int i);
void tally_block_end();
// 1 when every part has counted everything of the block; the wait for it.
int tally_block_counted(const tally_block *b);
void tally_block_wait(const tally_block *b);

// Counts a record at once in the caller's thread (no part threads): its
// names, and (tally_send_groups) its group entries, which come after what
// tally/kinds.h counts. key is the record's say key (its line's number
// times SAY_STEPS).
void tally_send(const tally_names *n, uint64_t key);
void tally_send_groups(const tally_names *n, uint64_t key);
// tally_record for tables split into parts, counted at once by the caller
// (the part threads stopped): what fails is said here.
void tally_record_apart(log_struct *rec, log_lengths *len);
// The day closes (tm_site of the day takes its distinct sites, dt_site
// starts again at 0, the day's sites table is emptied): at once, or in
// every part in its place among the records of the current block.
void tally_close_day(int day);

// Hands the parts the items so far, without waiting.
void tally_publish();
// Waits until every part has counted everything handed to it, then brings
// the month's counters up to date (dt_site, t_site, t_url, t_ref, t_agent
// and the distinct sites of the days closed). Anything that reads or
// changes the tables or those counters from the main thread calls it first.
void tally_sync();
