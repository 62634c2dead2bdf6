// input/source.h -- the bytes of the log, from a plain or a compressed stream.
#pragma once

#include <cstddef>
#include <cstdint>

enum { LINE_LOOKAHEAD = 8192 };  // a refill reads at least this much when it can

enum source_kind { SOURCE_PLAIN, SOURCE_GZIP, SOURCE_BZIP2 };

struct log_source {
    int fd;
    int owns_fd;         // close fd at the end (not for standard input)
    source_kind kind;
    int damaged;         // a read error or a damaged compressed stream
    int ended;           // a compressed stream reached its end marker
    int finished;        // nothing more will come
    uint64_t consumed;   // bytes taken from fd
    uint64_t size;       // size of a regular file, 0 when unknown
    void *codec;         // decoder state of a compressed stream
    int isal;            // gzip through ISA-L (else zlib), fixed when the stream opens
    int member_start;    // ISA-L: the next bytes begin a gzip member
    unsigned char *raw;  // compressed bytes waiting for the decoder
    size_t raw_pos, raw_end;
    struct decode_ahead *ahead;  // the stream read or decoded by a thread of its own
    int ahead_wanted;            // a plain file: that thread starts at the first read
};

// While set (by the threaded record path), a stream opened is read (a plain
// file, from its first read on) or decoded (a compressed one) by a thread of
// its own, ahead of read_source, which then only copies what that thread
// read: the reading and decoding run beside the cutting of lines instead of
// before it, so that the thread that cuts them has the time to date the
// lines of several logs. What is read is the same, damage included.
extern int source_decode_ahead;

// gzip_isal_built: 1 when the build found ISA-L. gzip_use_isal: gzip streams
// opened from now on decode with ISA-L (1, the default where it is built) or
// with zlib (0; tests set it to hold the two decoders against each other).
extern const int gzip_isal_built;
extern int gzip_use_isal;

// The kind of a stream that begins with the n bytes at m (10 are enough).
source_kind source_kind_of(const unsigned char *m, size_t n);
// Looks at the first bytes to tell the kind. 0 = ready, 1 = no memory.
int open_source(log_source *s, int fd, int owns_fd);
// Up to cap decoded bytes into buf; 0 at the end or on damage.
long read_source(log_source *s, char *buf, size_t cap);
void close_source(log_source *s);
// A plain file of its own goes on at offset (bytes from its start). 0 = done,
// 1 = not plain or not seekable.
int seek_source(log_source *s, uint64_t offset);
// A regular file starts again from its first byte, compressed or not. 0 = done.
int rewind_source(log_source *s);
double source_progress(const log_source *s);
// Bytes taken from fd so far (for the share of a log read).
uint64_t source_consumed(const log_source *s);
