// fuzz/fuzz_gzip.cpp -- arbitrary bytes as a log file, read through zlib's
// and through ISA-L's inflate: both must take the same bytes for damaged or
// sound, and a sound stream must decode to the same text with both. Read
// again with its last line held (as an incremental run reads it), the text
// must stop after its last line feed: no piece of an unfinished line, however
// long, is handed out (but of one longer than the reader's block in a
// compressed log, which is handed out as without the hold). Decoded by a
// thread of its own (as with several threads), the text and the damage are
// the same again.
#include <cstdint>
#include <string>

#include "base/log_positions.h"
#include "fuzz_input_file.h"
#include "input/logrec.h"
#include "input/reader.h"
#include "input/source.h"

// Every byte the reader hands out, and whether it found the stream damaged.
static std::string read_with(const std::string &path, int isal, int *damaged, int hold = 0)
{
    gzip_use_isal = isal;
    clear_log_positions();  // each read is a log of its own, never one read before
    std::string all;
    *damaged = -1;
    log_reader *r = new_log_reader();
    if (r == nullptr)
        return all;
    if (add_log(r, path.c_str()) != 0) {
        close_log(r);
        return all;
    }
    hold_last_line(r, hold);
    next_log_step(r);  // it begins
    const char *part;
    size_t len;
    while ((len = read_part(r, &part)) > 0)
        all.append(part, len);
    *damaged = log_damaged(r);
    close_log(r);
    return all;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_file f;
    if (fuzz_file_write(&f, "log.gz", data, size) != 0) {
        fuzz_file_remove(&f);
        return 0;
    }
    int damaged_zlib, damaged_isal = 0, damaged_ahead;
    std::string by_zlib = read_with(f.path, 0, &damaged_zlib), by_isal;
    if (gzip_isal_built) {
        by_isal = read_with(f.path, 1, &damaged_isal);
        if (damaged_zlib != damaged_isal || (!damaged_zlib && by_zlib != by_isal))
            __builtin_trap();
    }
    // Decoded ahead by the same decoder: the same text, up to the same damage.
    source_decode_ahead = 1;
    std::string by_ahead = read_with(f.path, gzip_isal_built, &damaged_ahead);
    source_decode_ahead = 0;
    const std::string &same = gzip_isal_built ? by_isal : by_zlib;
    if (damaged_ahead != damaged_zlib || by_ahead != same)
        __builtin_trap();
    int damaged_held;
    std::string held = read_with(f.path, 0, &damaged_held, 1);
    size_t lf = by_zlib.rfind('\n');
    size_t finished = lf == std::string::npos ? 0 : lf + 1;
    if (held.size() < finished || by_zlib.compare(0, held.size(), held) != 0 ||
        (held.size() > finished && by_zlib.size() - finished < (1u << 20)))
        __builtin_trap();
    fuzz_file_remove(&f);
    return 0;
}
