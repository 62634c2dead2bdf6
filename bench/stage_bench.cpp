// bench/stage_bench.cpp -- the cost per line of each stage of the record path,
// without the file system and without the tally tables.
// Built with the Release build and -DSTATMILL_BENCH=ON:
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSTATMILL_BENCH=ON
//   cmake --build build-bench --target stage_bench
//   build-bench/bench/stage_bench LOG [FORMAT]
// Loads LOG into memory and, for each stage, runs every line through the
// stages up to it, three times, printing the best time in ns per line:
//   copy   the line into the parser's buffer
//   split  the same and the whole-line split (fmt_logrec; the copy alone
//          for a format that is not read in place)
//   parse  copy and the parse of the line in FORMAT (as -F takes it; the
//          default, combined, is parse_record)
//   clean  copy, parse_record and the cleanup of the record's fields
//   hash   the same and the four names hashed as the tallies hash them
// The difference between two rows is the cost of a stage.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/settings.h"
#include "input/formats.h"
#include "input/logrec.h"
#include "record/cleanup.h"
#include "tally/hashtab.h"
#include "tally/node_store.h"

static double now_ns()
{
    return (double)std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

enum { COPY, SPLIT, PARSE, CLEAN, HASH };
static const char *const stage_name[] = {"copy", "split", "parse", "clean", "hash"};

struct line_span {
    size_t start, len;
};

static unsigned long run_stage(int stage, const char *data, const std::vector<line_span> &lines)
{
    unsigned long sum = 0;
    for (const line_span &l : lines) {
        if (l.len >= LOG_LINE_SIZE - 1)
            continue;
        memcpy(buffer, data + l.start, l.len);
        buffer[l.len] = '\0';
        buffer_len = l.len;
        tmp_buf = data + l.start;
        tmp_buf_len = l.len;
        sum += (unsigned char)buffer[l.len / 2];
        if (stage == SPLIT) {
            if (format_native)
                fmt_logrec();
            continue;
        }
        if (stage < PARSE || parse_line() == PARSE_BAD)
            continue;
        sum += log_len.url;
        if (stage < CLEAN)
            continue;
        log_lengths c = log_len;
        clean_record(&c);
        sum += c.refer;
        if (stage < HASH)
            continue;
        sum += tally_hash(log_rec.hostname, log_len.hostname, NODE_NORMAL) ^
               tally_hash(log_rec.url, c.url, NODE_NORMAL) ^
               tally_hash(log_rec.refer, c.refer, NODE_NORMAL) ^
               tally_hash(log_rec.agent, c.agent, NODE_NORMAL);
    }
    return sum;
}

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3) {
        fprintf(stderr, "usage: stage_bench LOG [FORMAT]\n");
        return 2;
    }
    reset_settings();
    verbose = 0;
    if (set_log_format(argc == 3 ? argv[2] : "combined") != 0) {
        fprintf(stderr, "stage_bench: no such log format: %s\n", argv[2]);
        return 2;
    }
    FILE *f = fopen(argv[1], "rb");
    if (f == nullptr) {
        perror(argv[1]);
        return 1;
    }
    std::vector<char> data;
    char chunk[1 << 16];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        data.insert(data.end(), chunk, chunk + n);
    fclose(f);
    std::vector<line_span> lines;
    for (size_t p = 0; p < data.size();) {
        const char *lf = (const char *)memchr(data.data() + p, '\n', data.size() - p);
        size_t end = lf ? (size_t)(lf - data.data()) + 1 : data.size();
        lines.push_back({p, end - p});
        p = end;
    }
    printf("%zu lines\n", lines.size());
    for (int stage = COPY; stage <= HASH; stage++) {
        double best = 0;
        unsigned long sum = 0;
        for (int rep = 0; rep < 3; rep++) {
            double t0 = now_ns();
            sum = run_stage(stage, data.data(), lines);
            double t = (now_ns() - t0) / (double)lines.size();
            if (rep == 0 || t < best)
                best = t;
        }
        printf("%-6s %7.1f ns/line  (%lu)\n", stage_name[stage], best, sum);
    }
    return 0;
}
