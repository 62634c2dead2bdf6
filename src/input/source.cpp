// input/source.cpp -- the bytes of the log: a plain stream, or a gzip or
// bzip2 stream decoded on the fly. The kind is told by the first bytes, not
// by the name, so standard input may be compressed too. A damaged or
// truncated compressed stream delivers what it decoded up to the damage and
// marks the source damaged. gzip goes through ISA-L's inflate where the
// build found it (several times as fast as zlib's), through zlib otherwise.
#include "input/source.h"

#include <bzlib.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#ifdef STATMILL_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/wait.h"

enum { RAW_SIZE = 1 << 18 };

int source_decode_ahead;

#ifdef STATMILL_ISAL
const int gzip_isal_built = 1;
int gzip_use_isal = 1;
#else
const int gzip_isal_built = 0;
int gzip_use_isal = 0;
#endif
enum { MAGIC_LEN = 10 };  // bytes that tell the kind of a stream

// Raw bytes from the file into s->raw, behind what is still unread.
static long fill_raw(log_source *s)
{
    if (s->raw_pos > 0) {
        memmove(s->raw, s->raw + s->raw_pos, s->raw_end - s->raw_pos);
        s->raw_end -= s->raw_pos;
        s->raw_pos = 0;
    }
    for (;;) {
        ssize_t n = read(s->fd, s->raw + s->raw_end, RAW_SIZE - s->raw_end);
        if (n >= 0) {
            s->consumed += (uint64_t)n;
            s->raw_end += (size_t)n;
            return (long)n;
        }
        if (errno != EINTR) {
            s->damaged = 1;
            return -1;
        }
    }
}

static int start_codec(log_source *s)
{
#ifdef STATMILL_ISAL
    s->isal = gzip_use_isal;
    if (s->kind == SOURCE_GZIP && s->isal) {
        inflate_state *st = (inflate_state *)calloc(1, sizeof *st);
        if (st == nullptr)
            return 1;
        isal_inflate_init(st);
        st->crc_flag = ISAL_GZIP;  // header, then the trailer's CRC-32 and length checked
        s->codec = st;
        s->member_start = 1;
        return 0;
    }
#endif
    if (s->kind == SOURCE_GZIP) {
        z_stream *z = (z_stream *)calloc(1, sizeof *z);
        if (z == nullptr || inflateInit2(z, 16 + MAX_WBITS) != Z_OK) {
            free(z);
            return 1;
        }
        s->codec = z;
    } else if (s->kind == SOURCE_BZIP2) {
        bz_stream *b = (bz_stream *)calloc(1, sizeof *b);
        if (b == nullptr || BZ2_bzDecompressInit(b, 0, 0) != BZ_OK) {
            free(b);
            return 1;
        }
        s->codec = b;
    }
    return 0;
}

// A whole magic, never a prefix of one: a plain log may begin with a host
// named "BZh..." or with any other bytes. gzip: 1f 8b and the deflate method
// 08. bzip2: "BZh", the block size '1' to '9', then the magic of a block
// (the digits of pi) or of the end of the stream (those of the square root
// of pi), 48 bits each.
source_kind source_kind_of(const unsigned char *m, size_t n)
{
    static const unsigned char block[6] = {0x31, 0x41, 0x59, 0x26, 0x53, 0x59};
    static const unsigned char stream_end[6] = {0x17, 0x72, 0x45, 0x38, 0x50, 0x90};
    if (n >= 3 && m[0] == 0x1f && m[1] == 0x8b && m[2] == 0x08)
        return SOURCE_GZIP;
    if (n >= MAGIC_LEN && m[0] == 'B' && m[1] == 'Z' && m[2] == 'h' && m[3] >= '1' &&
        m[3] <= '9' && (memcmp(m + 4, block, 6) == 0 || memcmp(m + 4, stream_end, 6) == 0))
        return SOURCE_BZIP2;
    return SOURCE_PLAIN;
}

static void start_ahead(log_source *s);

int open_source(log_source *s, int fd, int owns_fd)
{
    memset(s, 0, sizeof *s);
    s->fd = fd;
    s->owns_fd = owns_fd;
    s->kind = SOURCE_PLAIN;
    struct stat st;
    s->size = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? (uint64_t)st.st_size : 0;
    s->raw = (unsigned char *)malloc(RAW_SIZE);
    if (s->raw == nullptr)
        return 1;
    // Enough bytes to tell the kind: a pipe may deliver them in pieces.
    while (s->raw_end < MAGIC_LEN && fill_raw(s) > 0) {
    }
    s->kind = source_kind_of(s->raw, s->raw_end);
    if (start_codec(s) != 0)
        return 1;
    // A plain file's thread starts at the first read, after any seek.
    if (source_decode_ahead && s->kind != SOURCE_PLAIN)
        start_ahead(s);
    s->ahead_wanted = source_decode_ahead && s->kind == SOURCE_PLAIN;
    return 0;
}

static long read_plain(log_source *s, char *buf, size_t cap)
{
    if (s->raw_pos < s->raw_end) {
        size_t n = s->raw_end - s->raw_pos;
        if (n > cap)
            n = cap;
        memcpy(buf, s->raw + s->raw_pos, n);
        s->raw_pos += n;
        return (long)n;
    }
    for (;;) {
        ssize_t n = read(s->fd, buf, cap);
        if (n >= 0) {
            s->consumed += (uint64_t)n;
            return (long)n;
        }
        if (errno != EINTR) {
            s->damaged = 1;
            return 0;
        }
    }
}

#ifdef STATMILL_ISAL
// ISA-L's step. It stops at the end of a member (its trailer checked) and
// gives back the input it had read beyond it, so a following member starts
// at raw_pos as it does with zlib. ISA-L passes over the reserved bits of a
// member's flags, which zlib (as the format asks) takes for damage: they are
// tested here first, so that both call the same streams damaged.
static long decode_gzip_isal(log_source *s, char *buf, size_t cap)
{
    inflate_state *st = (inflate_state *)s->codec;
    if (s->member_start) {
        while (s->raw_end - s->raw_pos < 4 && fill_raw(s) > 0) {
        }
        s->member_start = 0;
        if (s->raw_end - s->raw_pos >= 4 && (s->raw[s->raw_pos + 3] & 0xE0) != 0) {
            s->damaged = 1;
            return 0;
        }
    }
    st->next_in = s->raw + s->raw_pos;
    st->avail_in = (uint32_t)(s->raw_end - s->raw_pos);
    st->next_out = (uint8_t *)buf;
    st->avail_out = (uint32_t)(cap > UINT32_MAX ? UINT32_MAX : cap);
    uint32_t room = st->avail_out;
    int rc = isal_inflate(st);
    s->raw_pos = s->raw_end - st->avail_in;
    if (rc != ISAL_DECOMP_OK)
        s->damaged = 1;
    else if (st->block_state == ISAL_BLOCK_FINISH)
        s->ended = 1;
    return (long)(room - st->avail_out);
}
#endif

// One step of the decoder over the raw bytes: the decoded count (maybe 0).
// Sets s->ended at a stream's end marker and s->damaged on a decoding error.
static long decode_gzip(log_source *s, char *buf, size_t cap)
{
#ifdef STATMILL_ISAL
    if (s->isal)
        return decode_gzip_isal(s, buf, cap);
#endif
    z_stream *z = (z_stream *)s->codec;
    z->next_in = s->raw + s->raw_pos;
    z->avail_in = (uInt)(s->raw_end - s->raw_pos);
    z->next_out = (Bytef *)buf;
    z->avail_out = (uInt)cap;
    int rc = inflate(z, Z_NO_FLUSH);
    s->raw_pos = s->raw_end - z->avail_in;
    if (rc == Z_STREAM_END)
        s->ended = 1;
    else if (rc != Z_OK && rc != Z_BUF_ERROR)
        s->damaged = 1;
    return (long)(cap - z->avail_out);
}

static long decode_bzip2(log_source *s, char *buf, size_t cap)
{
    bz_stream *b = (bz_stream *)s->codec;
    b->next_in = (char *)(s->raw + s->raw_pos);
    b->avail_in = (unsigned)(s->raw_end - s->raw_pos);
    b->next_out = buf;
    b->avail_out = (unsigned)cap;
    int rc = BZ2_bzDecompress(b);
    s->raw_pos = s->raw_end - b->avail_in;
    if (rc == BZ_STREAM_END)
        s->ended = 1;
    else if (rc != BZ_OK)
        s->damaged = 1;
    return (long)(cap - b->avail_out);
}

// Starts the next of several concatenated streams.
static void restart_codec(log_source *s)
{
    s->ended = 0;
#ifdef STATMILL_ISAL
    if (s->kind == SOURCE_GZIP && s->isal) {
        inflate_state *st = (inflate_state *)s->codec;
        isal_inflate_reset(st);
        st->crc_flag = ISAL_GZIP;
        s->member_start = 1;
        return;
    }
#endif
    if (s->kind == SOURCE_GZIP) {
        inflateReset((z_stream *)s->codec);
    } else {
        bz_stream *b = (bz_stream *)s->codec;
        BZ2_bzDecompressEnd(b);
        memset(b, 0, sizeof *b);
        if (BZ2_bzDecompressInit(b, 0, 0) != BZ_OK)
            s->damaged = s->finished = 1;
    }
}

static long read_compressed(log_source *s, char *buf, size_t cap)
{
    while (!s->finished) {
        if (s->ended) {
            // More bytes after a stream's end are a further stream.
            if (s->raw_pos == s->raw_end && fill_raw(s) <= 0) {
                s->finished = 1;
                break;
            }
            restart_codec(s);
            continue;
        }
        if (s->raw_pos == s->raw_end) {
            long n = fill_raw(s);
            if (n <= 0) {
                s->damaged = 1;  // the input ended inside a stream
                s->finished = 1;
                break;
            }
        }
        size_t before = s->raw_pos;
        long out = s->kind == SOURCE_GZIP ? decode_gzip(s, buf, cap) : decode_bzip2(s, buf, cap);
        if (s->damaged || (out == 0 && s->raw_pos == before && !s->ended))
            s->damaged = s->finished = 1;
        if (out > 0)
            return out;
    }
    return 0;
}

// ---------------------------------------------------------------- decoding ahead
//
// The decoding thread fills a ring of chunks with what read_compressed
// gives (or, for a plain file, the bytes read from it), in order; a chunk of
// no bytes ends the stream (its end, or the damage, which the thread notes
// in the source before it hands that chunk on). read_source copies from the
// chunks. The thread alone touches the file's offset, the codec and the raw
// bytes until it is joined.

enum { AHEAD_CHUNKS = 4, AHEAD_CHUNK = 1 << 19 };

struct decode_ahead {
    pthread_t thread;
    char *chunk[AHEAD_CHUNKS];
    size_t len[AHEAD_CHUNKS];
    alignas(64) std::atomic<uint64_t> made;   // chunks decoded
    alignas(64) std::atomic<uint64_t> taken;  // chunks read_source is done with
    std::atomic<uint64_t> consumed;           // the source's raw bytes so far
    std::atomic<int> stop;
    wait_point moved;
    uint64_t at;  // read_source: the chunk it reads
    size_t pos;   // and its next byte there
    uint64_t made_seen;
};

static void *decode_ahead_main(void *arg)
{
    log_source *s = (log_source *)arg;
    decode_ahead *a = s->ahead;
    pthread_setname_np(pthread_self(),
                       s->kind == SOURCE_PLAIN ? "statmill-fetch" : "statmill-inflate");
    for (uint64_t k = 0;; k++) {
        if (k >= AHEAD_CHUNKS &&
            wait_until(&a->moved, &a->taken, k - AHEAD_CHUNKS + 1, &a->stop) <
                k - AHEAD_CHUNKS + 1)
            break;  // stopped
        char *c = a->chunk[k % AHEAD_CHUNKS];
        size_t len = 0;
        while (len < AHEAD_CHUNK) {
            long n = s->kind == SOURCE_PLAIN ? read_plain(s, c + len, AHEAD_CHUNK - len)
                                             : read_compressed(s, c + len, AHEAD_CHUNK - len);
            if (n <= 0)
                break;
            len += (size_t)n;
        }
        a->len[k % AHEAD_CHUNKS] = len;
        a->consumed.store(s->consumed, std::memory_order_relaxed);
        a->made.store(k + 1, std::memory_order_release);
        wait_wake(&a->moved);
        if (len == 0)
            break;
    }
    return nullptr;
}

// Frees the decoding state (its wait point once made) and forgets it.
static void free_ahead(log_source *s, int point_made)
{
    decode_ahead *a = s->ahead;
    if (point_made)
        wait_point_free(&a->moved);
    for (char *c : a->chunk)
        free(c);
    a->~decode_ahead();
    free(a);
    s->ahead = nullptr;
}

static void stop_ahead(log_source *s)
{
    decode_ahead *a = s->ahead;
    if (a == nullptr)
        return;
    a->stop.store(1, std::memory_order_release);
    wait_wake(&a->moved);
    pthread_join(a->thread, nullptr);
    free_ahead(s, 1);
}

// Starts the decoding thread of a compressed source; without memory or a
// thread, the source is decoded as it is read.
static void start_ahead(log_source *s)
{
    void *room = calloc(1, sizeof(decode_ahead));
    if (room == nullptr)
        return;
    decode_ahead *a = new (room) decode_ahead;
    int point_made = wait_point_init(&a->moved) == 0, ok = point_made;
    for (char *&c : a->chunk)
        ok = ok && (c = (char *)malloc(AHEAD_CHUNK)) != nullptr;
    s->ahead = a;
    if (!ok || pthread_create(&a->thread, nullptr, decode_ahead_main, s) != 0)
        free_ahead(s, point_made);
}

static long read_ahead_chunks(log_source *s, char *buf, size_t cap)
{
    decode_ahead *a = s->ahead;
    for (;;) {
        if (a->made_seen <= a->at)
            a->made_seen = wait_until(&a->moved, &a->made, a->at + 1);
        size_t len = a->len[a->at % AHEAD_CHUNKS];
        if (len == 0)
            return 0;  // the stream's end: the source says whether it was damaged
        if (a->pos < len) {
            size_t n = len - a->pos < cap ? len - a->pos : cap;
            memcpy(buf, a->chunk[a->at % AHEAD_CHUNKS] + a->pos, n);
            a->pos += n;
            return (long)n;
        }
        a->at++;
        a->pos = 0;
        a->taken.store(a->at, std::memory_order_release);
        wait_wake(&a->moved);
    }
}

long read_source(log_source *s, char *buf, size_t cap)
{
    if (s->ahead_wanted) {
        s->ahead_wanted = 0;
        start_ahead(s);
    }
    if (s->ahead != nullptr)
        return read_ahead_chunks(s, buf, cap);
    if (s->kind == SOURCE_PLAIN)
        return read_plain(s, buf, cap);
    if (s->ahead != nullptr)
        return read_ahead_chunks(s, buf, cap);
    return read_compressed(s, buf, cap);
}

static void end_codec(log_source *s)
{
    stop_ahead(s);
    if (s->codec != nullptr) {
        // ISA-L's state is one allocation and holds nothing else.
        if (s->kind == SOURCE_GZIP && !s->isal)
            inflateEnd((z_stream *)s->codec);
        else if (s->kind == SOURCE_BZIP2)
            BZ2_bzDecompressEnd((bz_stream *)s->codec);
        free(s->codec);
        s->codec = nullptr;
    }
    free(s->raw);
    s->raw = nullptr;
}

void close_source(log_source *s)
{
    end_codec(s);
    if (s->owns_fd)
        close(s->fd);
}

int seek_source(log_source *s, uint64_t offset)
{
    if (s->kind != SOURCE_PLAIN)
        return 1;
    if (s->ahead != nullptr) {  // what it read ahead is not wanted: it starts again there
        stop_ahead(s);
        s->ahead_wanted = 1;
    }
    if (lseek(s->fd, (off_t)offset, SEEK_SET) != (off_t)offset)
        return 1;
    s->raw_pos = s->raw_end = 0;
    s->consumed = offset;
    return 0;
}

int rewind_source(log_source *s)
{
    int fd = s->fd, owns_fd = s->owns_fd;
    end_codec(s);
    if (lseek(fd, 0, SEEK_SET) != 0 || open_source(s, fd, owns_fd) != 0) {
        s->damaged = s->finished = 1;
        return 1;
    }
    return 0;
}

uint64_t source_consumed(const log_source *s)
{
    return s->ahead != nullptr ? s->ahead->consumed.load(std::memory_order_relaxed) : s->consumed;
}

double source_progress(const log_source *s)
{
    return s->size == 0 ? -1.0 : (double)source_consumed(s) / (double)s->size;
}
