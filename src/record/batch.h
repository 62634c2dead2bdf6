// record/batch.h -- the block of whole lines the threaded record path hands
// from thread to thread (internal to record/).
//
// The reader thread cuts the log into batches of lines, a worker thread
// parses, cleans and dates every line of a batch into a record, and the main
// thread counts the records in log order. What each of them says about a
// line is kept in the batch, under the line's key (record_tally.h), and
// written out by the main thread once the batch is counted.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "base/say.h"
#include "input/logrec.h"
#include "record/agent_kinds.h"
#include "record/steps.h"
#include "tally/hashtab.h"
#include "tally/parts.h"
#include "tally/record_tally.h"

enum {
    BATCH_LINES = 512,           // lines of a batch at most
    BATCH_BYTES = 256 * 1024,    // and their bytes at most (a line may pass it)
    BATCH_RAW = BATCH_BYTES + LOG_LINE_SIZE,
    // Room for every record's cleaned names (a reduced agent may be longer
    // than the field it came from, so the line's length is no bound).
    BATCH_TEXT = BATCH_LINES * (HOSTNAME_SIZE + URL_SIZE + 256 + AGENT_SIZE),
    // A format that is not read in place keeps each agent whole there too,
    // at most as long as its line.
    BATCH_TEXT_AGENTS = BATCH_TEXT + BATCH_RAW,
};

// What a line turned out to be.
enum : uint8_t { LINE_RECORD, LINE_BAD, LINE_HEADER, LINE_BAD_DATE, LINE_OVERSIZED };

struct batch_line {   // as the reader cut it
    uint32_t at, len;  // its bytes in raw
    uint64_t number;   // its number in its log
    uint8_t oversized;
    int16_t layout;    // the layout in force for it (input/formats.h), or LAYOUT_DIRECTIVE
    int32_t log;       // its log (input/reader.h: log_current)
};

// Three cache lines: what the workers write and the main thread reads of
// every record, so each byte more would cost every record a line more.
struct alignas(64) batch_rec {  // as the worker made it; what the main thread reads first
    uint8_t kind;
    uint8_t ignored;      // an ignore list names it
    uint8_t agent_failed; // memory could not hold its agent's names
    int resp_code;
    rec_time time;
    tally_names names;    // in text, with its groups
    struct kind_names *agent_names;  // its agent's, for the tables of kinds (record/kinds.h)
};
static_assert(sizeof(batch_rec) == 192, "a record of a batch takes three cache lines");

struct rec_batch {
    uint64_t number;      // the batch's number in the run
    uint64_t first_line;  // the run's number of its first line (0 for the run's first)
    int n;                // lines
    batch_line line[BATCH_LINES];
    batch_rec rec[BATCH_LINES];
    char *raw;            // the lines' bytes
    size_t raw_len;
    char *text;           // the records' names
    size_t text_len;
    // A log begins before the first line, or one ends after the last one
    // (the lines may be of several logs); the run ends after this batch.
    int starts_log, ends_log, ends_run;
    uint64_t skipped;     // starts_log: the lines of the log counted before
    int start;            // starts_log: LOG_NEW, LOG_RESUMED, ...
    const char *name;     // the name of the log of its lines (the reader's, valid to the end)
    int damaged;          // ends_log: it could not be read to its end
    double share;         // the share of the logs read when the batch was cut
    // What the reader, the worker, the main thread and each part said.
    say_sink read_said, parse_said, count_said;
    say_sink part_said[TALLY_PARTS_MAX];
    // Moved by the worker, polled by the main thread: on a line of its own.
    alignas(64) std::atomic<uint64_t> parsed;  // number + 1 once the worker is done
    // Its records for the parts (tally/parts.h), with room for their items.
    tally_block block;
    uint32_t items[TALLY_PARTS_MAX][2 * BATCH_LINES];
    // Last, so that the fields the threads share keep their cache lines.
    int refused;             // starts_log: the log is not of the run's format (nothing of it read)
    uint64_t failed_number;  // refused: the first line that failed, in raw, and its number
    const char *ended;       // ends_log: the name of the log that ends
    // The names of agents its workers met that the table had no room for.
    kind_spill spill;
};

// The key of what is said about line i of batch b at the step.
inline uint64_t line_key(const rec_batch *b, int i, int step)
{
    return (b->first_line + (uint64_t)i) * SAY_STEPS + (uint64_t)step;
}
