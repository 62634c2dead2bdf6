// bench/tally_replay.cpp -- the cost per record of the tally tables alone.
// Built with the Release build and -DSTATMILL_BENCH=ON:
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSTATMILL_BENCH=ON
//   cmake --build build-bench --target tally_replay
//   build-bench/bench/tally_replay LOG
// Parses and cleans LOG once and keeps each record's host, URL, referrer and
// agent, then replays the record path's table calls in log order three
// times (the day's site table emptied on a new day, every table on a new
// month) and prints the best time in ns per record: all four kinds, then
// each kind alone.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/settings.h"
#include "input/logrec.h"
#include "record/cleanup.h"
#include "tally/counters.h"
#include "tally/hashtab.h"
#include "tally/node_store.h"
#include "tally/nlist.h"

// Times the tally tables apart from file reading and parsing, by splitting the work into a
// preparation pass and a timed pass. main parses each line through the shared globals buffer,
// log_rec and log_len, and copies what the tables need into a replay_rec whose texts lie in arena.
// replay then walks these records and feeds the global tables, with a bit mask choosing which of
// them are touched. The arena must be complete before replay starts, because replay holds raw
// pointers into it.
static double now_ns()
{
    return (double)std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct replay_rec {
    uint32_t host, url, refer, agent;  // offsets into the text arena
    uint16_t host_len, url_len, refer_len, agent_len;
    uint8_t day, month, want_url, is_file;
    uint64_t size;
};

static std::vector<char> arena;

// Returns an offset and not a pointer, since a growing vector moves its storage. A text of 10
// bytes kept at offset 0 takes bytes 0 to 9, its terminator byte 10 and the padding 11 to 34, so
// the next text starts at 35. An empty text still gets a valid, terminated place. Offsets have 32
// bits, so the arena has to stay below 4 GiB.
static uint32_t keep(const char *s, size_t len)
{
    uint32_t at = (uint32_t)arena.size();
    arena.insert(arena.end(), s, s + len);
    arena.push_back('\0');
    for (int i = 0; i < 24; i++)  // room for put_rnode's rewrite and wide loads
        arena.push_back('\0');
    return at;
}

enum { SITES = 1, URLS = 2, REFS = 4, AGENTS = 8 };

// Prefetch distances in records. At -1 ahead_slot leaves hashes empty and replay hashes each
// record as it reaches it; 0 computes all hashes up front but prefetches no slots.
static int ahead_slot = -1, ahead_node = 0;
static std::vector<uint64_t> hashes;

static void replay(const std::vector<replay_rec> &recs, int kinds)
{
    // No record holds -1, as month is unsigned, so the first record empties every table and each
    // repetition starts from the same state.
    int month = -1, day = -1;
    if (ahead_slot >= 0) {
        hashes.resize(recs.size() * 4);
        for (size_t i = 0; i < recs.size(); i++) {
            const replay_rec &r = recs[i];
            // Four hashes per record, in the order host, URL, referrer, agent: record 3 owns
            // entries 12 to 15. This pass runs inside the timed call, so its cost is part of the
            // result.
            hashes[4 * i] = tally_hash(arena.data() + r.host, r.host_len, NODE_NORMAL);
            hashes[4 * i + 1] = tally_hash(arena.data() + r.url, r.url_len, NODE_NORMAL);
            hashes[4 * i + 2] = tally_hash(arena.data() + r.refer, r.refer_len, NODE_NORMAL);
            hashes[4 * i + 3] = tally_hash(arena.data() + r.agent, r.agent_len, NODE_NORMAL);
        }
    }
    for (size_t i = 0; i < recs.size(); i++) {
        const replay_rec &r = recs[i];
        // With a distance of 8, record 100 prefetches for record 108, whose hashes start at entry
        // 432. The bound keeps the last records from reading past the end of hashes.
        if (ahead_slot > 0 && i + (size_t)ahead_slot < recs.size()) {
            const uint64_t *h = &hashes[4 * (i + (size_t)ahead_slot)];
            tally_prefetch(&sm_htab.index[0], h[0]);
            tally_prefetch(&um_htab.index[0], h[1]);
            tally_prefetch(&rm_htab.index[0], h[2]);
        }
        if (ahead_node > 0 && i + (size_t)ahead_node < recs.size()) {
            const uint64_t *h = &hashes[4 * (i + (size_t)ahead_node)];
            tally_prefetch_node(&sm_htab.index[0], h[0]);
            tally_prefetch_node(&um_htab.index[0], h[1]);
            tally_prefetch_node(&rm_htab.index[0], h[2]);
        }
        if (r.month != month) {
            del_hlist(&sd_htab);
            del_hlist(&sm_htab);
            del_ulist(&um_htab);
            del_rlist(&rm_htab);
            del_alist(&am_htab);
            month = r.month;
            // The day is set here too, or the next record of the same day could empty the day's
            // table again.
            day = r.day;
        } else if (r.day != day) {
            del_hlist(&sd_htab);
            day = r.day;
        }
        char *host = arena.data() + r.host, *url = arena.data() + r.url;
        char *refer = arena.data() + r.refer, *agent = arena.data() + r.agent;
        uint64_t h_host, h_url, h_ref, h_agent;
        if (!hashes.empty()) {
            h_host = hashes[4 * i];
            h_url = hashes[4 * i + 1];
            h_ref = hashes[4 * i + 2];
            h_agent = hashes[4 * i + 3];
        } else {
            h_host = tally_hash(host, r.host_len, NODE_NORMAL);
            h_url = tally_hash(url, r.url_len, NODE_NORMAL);
            h_ref = tally_hash(refer, r.refer_len, NODE_NORMAL);
            h_agent = tally_hash(agent, r.agent_len, NODE_NORMAL);
        }
        // put_site needs somewhere to store these two results; the replay does not use them.
        int df, mf;
        if (kinds & SITES)
            put_site(0, host, r.host_len, h_host, r.is_file, r.size, &df, &mf);
        if ((kinds & URLS) && r.want_url)
            put_unode_hashed(url, r.url_len, h_url, NODE_NORMAL, 1, r.size, &t_url, &um_htab);
        if ((kinds & REFS) && r.refer_len > 0)
            put_rnode_hashed(refer, r.refer_len, h_ref, NODE_NORMAL, 1, &t_ref, &rm_htab);
        if ((kinds & AGENTS) && r.agent_len > 0)
            put_anode_hashed(agent, r.agent_len, h_agent, NODE_NORMAL, 1, &t_agent, &am_htab);
    }
}

int main(int argc, char **argv)
{
    // Two extra arguments set the slot and node distances; argc is then lowered so that the check
    // below accepts the call.
    if (argc == 4) {
        ahead_slot = atoi(argv[2]);
        ahead_node = atoi(argv[3]);
        argc = 2;
    }
    if (argc != 2) {
        fprintf(stderr, "usage: tally_replay LOG\n");
        return 2;
    }
    reset_settings();
    reset_lists();
    clear_month();
    verbose = 0;
    FILE *f = fopen(argv[1], "rb");
    if (f == nullptr) {
        perror(argv[1]);
        return 1;
    }
    std::vector<replay_rec> recs;
    static char line[1 << 16];
    while (fgets(line, sizeof line, f) != nullptr) {
        size_t len = strlen(line);
        if (len >= LOG_LINE_SIZE - 1)
            continue;
        memcpy(buffer, line, len + 1);
        buffer_len = len;
        tmp_buf = line;
        tmp_buf_len = len;
        if (parse_record() == 0 || strnlen(log_rec.datetime, 8) < 8)
            continue;
        // clean_record updates the lengths in this copy, so URL, referrer and agent take theirs
        // from c, while the host keeps the parser's length.
        log_lengths c = log_len;
        clean_record(&c);
        replay_rec r;
        r.host = keep(log_rec.hostname, log_len.hostname);
        r.url = keep(log_rec.url, c.url);
        r.refer = keep(log_rec.refer, c.refer);
        r.agent = keep(log_rec.agent, c.agent);
        r.host_len = (uint16_t)log_len.hostname;
        r.url_len = (uint16_t)c.url;
        r.refer_len = (uint16_t)c.refer;
        r.agent_len = (uint16_t)c.agent;
        r.day = (uint8_t)atoi(log_rec.datetime + 1);
        // A marker that tells neighbouring months apart, not a month number: the second and third
        // letters of the name are combined, so Jan gives 97 ^ 110 = 15 and Feb 101 ^ 98 = 7. The
        // length check above guarantees that these characters exist.
        r.month = (uint8_t)log_rec.datetime[5] ^ (uint8_t)log_rec.datetime[6];
        r.want_url = log_rec.resp_code == 200 || log_rec.resp_code == 304;
        r.is_file = log_rec.resp_code == 200;
        r.size = log_rec.xfer_size;
        recs.push_back(r);
    }
    fclose(f);
    printf("%zu records\n", recs.size());
    // The hash row has no kind set, so it stores nothing and shows the cost of hashing and walking
    // the records that the other rows also contain.
    static const struct { const char *name; int kinds; } runs[] = {
        {"all", SITES | URLS | REFS | AGENTS}, {"sites", SITES}, {"urls", URLS},
        {"refs", REFS}, {"agents", AGENTS}, {"hash", 0}};
    const char *only = getenv("REPLAY_ONLY");
    for (const auto &run : runs) {
        if (only != nullptr && strcmp(only, run.name) != 0)
            continue;
        double best = 0;
        for (int rep = 0; rep < 3; rep++) {
            double t0 = now_ns();
            replay(recs, run.kinds);
            double t = (now_ns() - t0) / (double)recs.size();
            // The first repetition has to set best, since no time would be below its initial 0.
            if (rep == 0 || t < best)
                best = t;
        }
        printf("%-7s %7.1f ns/record\n", run.name, best);
    }
    return 0;
}
