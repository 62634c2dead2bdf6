// input/parser.cpp -- splitting a log line into the parsed record.
// Exports fmt_logrec() and parse_record(); the escape decoding is in unescape.cpp.
// A line that is not a record is reported by the caller; a field longer than
// its storage is cut here with a warning (none for the agent).
#include <cstdint>
#include <cstring>

#include "base/simd.h"

#ifdef STATMILL_SSE2
#include <emmintrin.h>
#endif
#ifdef STATMILL_X86
#include <immintrin.h>
#endif

#include "base/say.h"
#include "base/settings.h"
#include "base/text.h"
#include "input/format_fields.h"
#include "input/formats.h"
#include "input/logrec.h"
#include "lang/lang.h"

// Each thread that parses lines has its own line, record and working state
// (see logrec.h); nothing here is shared between threads.
__thread log_struct log_rec;
__thread log_lengths log_len;
__thread char buffer[LOG_LINE_SIZE];
__thread const char *tmp_buf = "";
__thread size_t tmp_buf_len;
__thread size_t buffer_len;

// End of the line in buffer: the line feed, or the first NUL, or buffer_len.
static __thread size_t line_end;
// Where the line was split: bit i of block b (the MASK_BLOCK_SIZE bytes from
// 64 * b on) set for a separator at 64 * b + i, blocks [0, sep_blocks) in use. The field copy finds a field's
// end here without scanning for it again.
enum { MASK_BLOCK_SIZE = 64, LINE_MASK_BLOCKS = LOG_LINE_SIZE / MASK_BLOCK_SIZE };
// One block more, always 0, so that two blocks can be read from any block
// in use. sep_limit is one past the last separator (0 when there is none).
static __thread uint64_t sep_mask[LINE_MASK_BLOCKS + 1];
static __thread size_t sep_blocks, sep_limit;

// Characters that change the walk's state: blank, quote, brackets, parentheses.
struct special_chars {
    unsigned char is[256];
    constexpr special_chars() : is()
    {
        const char *chars = " \"[]()";
        for (int i = 0; chars[i]; i++)
            is[(unsigned char)chars[i]] = 1;
        is[0] = 1;  // a NUL ends the line
    }
};
static constexpr special_chars special;

// The line ends at its line feed or at its first NUL, whichever comes first.
static void set_line_end()
{
    line_end = strnlen(buffer, buffer_len);
    if (line_end > 0 && buffer[line_end - 1] == '\n')
        line_end--;
}


// Bit i set when buffer[base + i] is one of the six characters or a NUL;
// base + 16 must not pass the line's end.
static inline __attribute__((always_inline)) unsigned special_mask(size_t base)
{
#ifdef STATMILL_SSE2
    __m128i v = _mm_loadu_si128((const __m128i *)(buffer + base));
    __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('[')),
                                  _mm_cmpeq_epi8(v, _mm_set1_epi8(']'))),
                     _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('(')),
                                  _mm_cmpeq_epi8(v, _mm_set1_epi8(')')))));
    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_setzero_si128()));
    return (unsigned)_mm_movemask_epi8(hit);
#else
    unsigned m = 0;
    for (unsigned i = 0; i < 16; i++)
        m |= (unsigned)special.is[(unsigned char)buffer[base + i]] << i;
    return m;
#endif
}

// A NUL met by the walk ends the line there (and a line feed just before
// it is not part of the line either).
static inline size_t end_line_at(size_t i)
{
    if (i > 0 && buffer[i - 1] == '\n')
        i--;
    line_end = i;
    return i;
}

// The next double quote at or after i, or line_end.
static inline __attribute__((always_inline)) size_t next_quote(size_t i)
{
#ifdef STATMILL_SSE2
    for (; i + 16 <= line_end; i += 16) {
        __m128i v = _mm_loadu_si128((const __m128i *)(buffer + i));
        unsigned m = (unsigned)_mm_movemask_epi8(_mm_or_si128(
            _mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_setzero_si128())));
        if (m != 0) {
            i += (size_t)__builtin_ctz(m);
            return buffer[i] == '"' ? i : end_line_at(i);
        }
    }
#endif
    for (; i < line_end; i++)
        if (buffer[i] == '"' || buffer[i] == '\0')
            return buffer[i] == '"' ? i : end_line_at(i);
    return line_end;
}

// Where the field that starts at p ends: at the next blank outside quotes,
// brackets and parentheses, or at the line's end. A quote flips the quote
// state wherever it stands; outside quotes "[" and "(" add a level and "]" and ")"
// take one away (never below 0). Every field starts with no quote open and
// both depths 0, so the line can be walked one field at a time: parse_record
// finds the record's fields without splitting the rest of the line, and
// fmt_logrec splits it all. Sixteen bytes are looked at at once, and a quoted
// part is passed in one jump.
static inline __attribute__((always_inline)) size_t scan_field(size_t base)
{
    int brackets = 0, parens = 0;
    while (base < line_end) {
        unsigned m;
        if (base + 16 <= line_end) {
            m = special_mask(base);
        } else {
            m = 0;
            for (size_t i = base; i < line_end; i++)
                m |= (unsigned)special.is[(unsigned char)buffer[i]] << (i - base);
        }
        size_t next = base + 16;
        while (m != 0) {
            size_t q = base + (size_t)__builtin_ctz(m);
            m &= m - 1;
            char c = buffer[q];
            if (c == ' ') {
                if (brackets == 0 && parens == 0)
                    return q;
            } else if (c == '"') {
                size_t close = next_quote(q + 1);
                if (close >= line_end)
                    return line_end;
                next = close + 1;
                break;
            } else if (c == '[') {
                brackets++;
            } else if (c == ']') {
                if (brackets > 0) brackets--;
            } else if (c == '(') {
                parens++;
            } else if (c == ')') {
                if (parens > 0) parens--;
            } else {
                return end_line_at(q);  // NUL
            }
        }
        base = next;
    }
    return line_end;
}

// ---------------------------------------------------------------- whole-line masks
//
// The usual line is split without walking it character by character: the
// characters that matter are found 64 at a time as bit masks, the quoted
// parts follow from the quote mask (a bit is inside quotes when an odd number
// of quotes stands at or before it), and the separators are the blanks outside
// quotes and outside the one bracketed part. A line that needs more than that
// (a NUL, a parenthesis outside quotes, brackets nested outside quotes) is
// left to the walk above, so both give the same fields.

// Bit i of each mask stands for buffer[64 * block + i].
struct block_masks {
    uint64_t blank, quote, bracket, nul;  // bracket: any of [ ] ( )
};
static __thread block_masks masks[LINE_MASK_BLOCKS];

LINE_APART int parse_avx2 = -1;

int cpu_has_avx2()
{
#ifdef STATMILL_X86
    return __builtin_cpu_supports("avx2") ? 1 : 0;
#else
    return 0;
#endif
}

#ifdef STATMILL_SSE2
static inline __attribute__((always_inline)) uint64_t mask16(__m128i v, __m128i c)
{
    return (uint64_t)(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(v, c));
}

// The masks of blocks [0, nblocks) sixteen bytes at a time.
static void classify_sse2(size_t nblocks)
{
    const __m128i blank = _mm_set1_epi8(' '), quote = _mm_set1_epi8('"');
    const __m128i open = _mm_set1_epi8('['), close = _mm_set1_epi8(']');
    const __m128i paren = _mm_set1_epi8(')'), one = _mm_set1_epi8(1);
    const __m128i zero = _mm_setzero_si128();
    for (size_t b = 0; b < nblocks; b++) {
        block_masks m = {0, 0, 0, 0};
        for (int k = 0; k < 4; k++) {
            __m128i v = _mm_loadu_si128((const __m128i *)(buffer + b * MASK_BLOCK_SIZE + 16 * k));
            __m128i br = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, open), _mm_cmpeq_epi8(v, close)),
                                      _mm_cmpeq_epi8(_mm_or_si128(v, one), paren));  // ( or )
            m.blank |= mask16(v, blank) << (16 * k);
            m.quote |= mask16(v, quote) << (16 * k);
            m.bracket |= (uint64_t)(unsigned)_mm_movemask_epi8(br) << (16 * k);
            m.nul |= mask16(v, zero) << (16 * k);
        }
        masks[b] = m;
    }
}
#else
static void classify_sse2(size_t nblocks)
{
    for (size_t b = 0; b < nblocks; b++) {
        block_masks m = {0, 0, 0, 0};
        for (unsigned i = 0; i < MASK_BLOCK_SIZE; i++) {
            char c = buffer[b * MASK_BLOCK_SIZE + i];
            uint64_t bit = (uint64_t)1 << i;
            if (c == ' ') m.blank |= bit;
            if (c == '"') m.quote |= bit;
            if (c == '[' || c == ']' || c == '(' || c == ')') m.bracket |= bit;
            if (c == '\0') m.nul |= bit;
        }
        masks[b] = m;
    }
}
#endif

#ifdef STATMILL_X86
__attribute__((target("avx2"))) static inline uint64_t mask32(__m256i v, __m256i c)
{
    return (uint64_t)(unsigned)_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, c));
}

// The same, thirty-two bytes at a time.
__attribute__((target("avx2"))) static void classify_avx2(size_t nblocks)
{
    const __m256i blank = _mm256_set1_epi8(' '), quote = _mm256_set1_epi8('"');
    const __m256i open = _mm256_set1_epi8('['), close = _mm256_set1_epi8(']');
    const __m256i paren = _mm256_set1_epi8(')'), one = _mm256_set1_epi8(1);
    const __m256i zero = _mm256_setzero_si256();
    for (size_t b = 0; b < nblocks; b++) {
        block_masks m = {0, 0, 0, 0};
        for (int k = 0; k < 2; k++) {
            __m256i v = _mm256_loadu_si256((const __m256i *)(buffer + b * MASK_BLOCK_SIZE + 32 * k));
            __m256i br = _mm256_or_si256(
                _mm256_or_si256(_mm256_cmpeq_epi8(v, open), _mm256_cmpeq_epi8(v, close)),
                _mm256_cmpeq_epi8(_mm256_or_si256(v, one), paren));
            m.blank |= mask32(v, blank) << (32 * k);
            m.quote |= mask32(v, quote) << (32 * k);
            m.bracket |= (uint64_t)(unsigned)_mm256_movemask_epi8(br) << (32 * k);
            m.nul |= mask32(v, zero) << (32 * k);
        }
        masks[b] = m;
    }
}
#endif

// Bit i set when an odd number of bits stands at or below i.
static inline uint64_t prefix_xor(uint64_t x)
{
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}

// Per block, the brackets and parentheses outside quotes.
static __thread uint64_t bracket_out[LINE_MASK_BLOCKS];

// Clears the separator bits of the line's positions [lo, hi).
static void clear_seps(size_t lo, size_t hi)
{
    for (size_t b = lo / MASK_BLOCK_SIZE; b * MASK_BLOCK_SIZE < hi; b++) {
        size_t base = b * MASK_BLOCK_SIZE;
        unsigned from = lo > base ? (unsigned)(lo - base) : 0;
        unsigned to = hi - base >= MASK_BLOCK_SIZE ? 64u : (unsigned)(hi - base);
        uint64_t below_to = to >= 64 ? ~(uint64_t)0 : ((uint64_t)1 << to) - 1;
        sep_mask[b] &= ~(below_to & ~(((uint64_t)1 << from) - 1));
    }
}

// Takes the blanks inside brackets out of the separators, for a line whose
// brackets outside quotes never nest and whose parentheses all stand inside
// quotes; returns 0 for any other line.
static int clear_bracketed(size_t nblocks, size_t n)
{
    int open = 0;
    size_t start = 0;
    for (size_t b = 0; b < nblocks; b++) {
        for (uint64_t k = bracket_out[b]; k != 0; k &= k - 1) {
            size_t i = b * MASK_BLOCK_SIZE + (size_t)__builtin_ctzll(k);
            if (buffer[i] == '[') {
                if (open)
                    return 0;
                open = 1;
                start = i;
            } else if (buffer[i] == ']') {
                if (open)
                    clear_seps(start, i);
                open = 0;
            } else {
                return 0;  // a parenthesis outside quotes
            }
        }
    }
    if (open)
        clear_seps(start, n);
    return 1;
}

// Splits the line of n characters (no line feed) into sep_mask from the
// masks, without touching buffer. Returns 0, with nothing to rely on, for a
// line the masks cannot split: a NUL in it, a parenthesis outside quotes, or
// a "[" outside quotes while one is open.
static int split_by_masks(size_t n)
{
    size_t nblocks = (n + MASK_BLOCK_SIZE - 1) / MASK_BLOCK_SIZE;
#ifdef STATMILL_X86
    if (parse_avx2 < 0)
        parse_avx2 = cpu_has_avx2();
    if (parse_avx2)
        classify_avx2(nblocks);
    else
#endif
        classify_sse2(nblocks);
    uint64_t open_quote = 0;  // all ones while a quote is open at the block's start
    uint64_t nul = 0, bracket = 0;
    for (size_t b = 0; b < nblocks; b++) {
        size_t base = b * MASK_BLOCK_SIZE;
        uint64_t valid = n - base >= MASK_BLOCK_SIZE ? ~(uint64_t)0 : ((uint64_t)1 << (n - base)) - 1;
        const block_masks &m = masks[b];
        uint64_t in_quote = prefix_xor(m.quote) ^ open_quote;
        open_quote = (uint64_t)((int64_t)in_quote >> 63);
        uint64_t out = valid & ~in_quote;
        nul |= m.nul & valid;
        sep_mask[b] = m.blank & out;
        bracket_out[b] = m.bracket & out;
        bracket |= m.bracket & out;
    }
    if (nul != 0 || (bracket != 0 && !clear_bracketed(nblocks, n)))
        return 0;
    sep_blocks = nblocks;
    sep_mask[nblocks] = 0;
    size_t last = 0;
    for (size_t b = 0; b < nblocks; b++)
        last = sep_mask[b] != 0 ? b * MASK_BLOCK_SIZE + 64 - (size_t)__builtin_clzll(sep_mask[b]) : last;
    sep_limit = last;
    line_end = n;
    return 1;
}

// Splits the whole line: each field's end, found as above, becomes a NUL.
void fmt_logrec()
{
    size_t n = buffer_len < LOG_LINE_SIZE ? buffer_len : LOG_LINE_SIZE - 1;
    if (n > 0 && buffer[n - 1] == '\n')
        n--;
    if (split_by_masks(n)) {
        for (size_t b = 0; b < sep_blocks; b++)
            for (uint64_t m = sep_mask[b]; m != 0; m &= m - 1)
                buffer[b * MASK_BLOCK_SIZE + (size_t)__builtin_ctzll(m)] = '\0';
        return;
    }
    set_line_end();
    sep_blocks = (line_end + MASK_BLOCK_SIZE - 1) / MASK_BLOCK_SIZE;
    memset(sep_mask, 0, (sep_blocks + 1) * sizeof sep_mask[0]);
    sep_limit = 0;
    for (size_t p = 0;;) {
        size_t end = scan_field(p);
        if (end >= line_end)
            break;
        buffer[end] = '\0';
        sep_mask[end / MASK_BLOCK_SIZE] |= (uint64_t)1 << (end % MASK_BLOCK_SIZE);
        sep_limit = end + 1;
        p = end + 1;
    }
}

// Set once fmt_logrec has split the whole line; until then each field's end
// is found by scan_field.
static __thread int split_done;

// 1 when pos is at the line's end, a NUL there included.
// Once the line is split, NULs are separators and line_end is exact.
static int at_line_end(size_t pos)
{
    if (!split_done && pos < line_end) {
        if (buffer[pos] == '\0')
            end_line_at(pos);
        else if (buffer[pos] == '\n' && buffer[pos + 1] == '\0')
            end_line_at(pos + 1);
    }
    return pos >= line_end;
}


// Length of the field that starts at pos: up to its separator or the line's end.
static inline __attribute__((always_inline)) size_t field_len(size_t pos)
{
    if (!split_done)
        return scan_field(pos) - pos;
    if (pos >= sep_limit)  // the last field, or past the line's end
        return pos < line_end ? line_end - pos : 0;
    // The 64 positions from pos on, from this block and the next.
    size_t b = pos / MASK_BLOCK_SIZE;
    unsigned off = (unsigned)(pos % MASK_BLOCK_SIZE);
    uint64_t w = (sep_mask[b] >> off) | ((sep_mask[b + 1] << 1) << (63 - off));
    if (w != 0)
        return (size_t)__builtin_ctzll(w);
    uint64_t m = 0;  // a field of 64 or more characters
    while (m == 0) {
        if (++b >= sep_blocks)
            return line_end - pos;
        m = sep_mask[b];
    }
    return b * MASK_BLOCK_SIZE + (size_t)__builtin_ctzll(m) - pos;
}

// Moves pos past the field and, when not at the end of the line, its separator.
static size_t skip_field(size_t pos, size_t len)
{
    pos += len;
    return pos < line_end ? pos + 1 : pos;
}

// Copies 64 bytes. Written as four explicit moves: a 64-byte memcpy may be
// compiled to a string instruction, whose start costs more than the copy.
static inline void move64(char *dst, const char *src)
{
#ifdef STATMILL_SSE2
    __m128i a = _mm_loadu_si128((const __m128i *)src),
            b = _mm_loadu_si128((const __m128i *)(src + 16)),
            c = _mm_loadu_si128((const __m128i *)(src + 32)),
            d = _mm_loadu_si128((const __m128i *)(src + 48));
    _mm_storeu_si128((__m128i *)dst, a);
    _mm_storeu_si128((__m128i *)(dst + 16), b);
    _mm_storeu_si128((__m128i *)(dst + 32), c);
    _mm_storeu_si128((__m128i *)(dst + 48), d);
#else
    memcpy(dst, src, 64);
#endif
}

// Copies n bytes (n < cap) from the line buffer at pos into dst and
// terminates them. The copy goes by whole pieces of the storage's size (64
// bytes at a time for the larger fields), whatever n is, while the line
// buffer has room for them: fewer branches whose outcome changes from line
// to line. What lies past the copy is past the terminator, never read as text.
static inline __attribute__((always_inline)) void copy_span(char *dst, size_t cap, size_t pos,
                                                            size_t n)
{
    const char *src = buffer + pos;
    size_t done = 0;
    if (cap >= 64) {
        while (done + 64 <= cap && pos + done + 64 <= LOG_LINE_SIZE) {
            move64(dst + done, src + done);
            done += 64;
            if (done >= n)
                break;
        }
    } else if (cap >= 16 && cap <= 32 && pos + cap <= LOG_LINE_SIZE) {
        memcpy(dst, src, 16);  // two pieces that overlap cover the storage
        memcpy(dst + cap - 16, src + cap - 16, 16);
        done = cap;
    }
    for (; done < n; done++)
        dst[done] = src[done];
    dst[n] = '\0';
}

__attribute__((noinline, cold)) void say_cut_field(const char *msg, const char *text, size_t len)
{
    if (parse_silent)
        return;
    say_record(msg);
    if (debug_mode) {
        say_warning(": ");
        say_warning_bytes(text, len);
        say_warning("\n");
    } else {
        say_warning("\n");
    }
    say_record_end();
}

// Copies the field at *pos into dst (cap bytes); warns with msg when it is cut
// and msg is not null. Moves *pos past the field. Returns the length of the
// copy; *whole, when not null, gets the field's own length.
static inline __attribute__((always_inline)) size_t copy_field(char *dst, size_t cap,
                                                               size_t *pos, const char *msg,
                                                               size_t *whole = nullptr)
{
    size_t len = field_len(*pos);
    if (whole != nullptr)
        *whole = len;
    size_t copied = len < cap ? len : cap - 1;
    copy_span(dst, cap, *pos, copied);
    if (len >= cap && msg != nullptr)
        say_cut_field(msg, buffer + *pos, len);
    *pos = skip_field(*pos, len);
    return copied;
}

static int is_space(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The number at the start of the field [pos, pos+len), read as atoi reads it (saturated).
static int field_int(size_t pos, size_t len)
{
    return atoi_span(buffer + pos, buffer + pos + len);
}

// The number at the start of the field [pos, pos+len), read as strtoull reads it (saturated).
static uint64_t field_size(size_t pos, size_t len)
{
    const char *p = buffer + pos, *end = p + len;
    while (p < end && is_space((unsigned char)*p)) p++;
    int neg = 0;
    if (p < end && (*p == '-' || *p == '+')) neg = *p++ == '-';
    uint64_t v = 0;
    int over = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        uint64_t d = (uint64_t)(*p - '0');
        if (v >= UINT64_MAX / 10 && (v > UINT64_MAX / 10 || d > UINT64_MAX % 10)) over = 1;
        else v = v * 10 + d;
        p++;
    }
    if (over) return UINT64_MAX;
    return neg ? (uint64_t)0 - v : v;
}

// The value of the field [pos, pos+len) when it is 1 to 8 decimal digits and
// nothing else, else -1. The eight bytes are read and worked on at once
// (no loop whose length changes from line to line); the digits are moved to
// the top and the bytes before them filled with "0".
static inline int64_t digits8(size_t pos, size_t len)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (len - 1 >= 8 || pos + 8 > LOG_LINE_SIZE)
        return -1;
    uint64_t x;
    memcpy(&x, buffer + pos, 8);
    unsigned shift = (unsigned)(8 - len) * 8;
    x = (x << shift) | ((0x3030303030303030ULL >> 1) >> (63 - shift));
    if (((x & 0xF0F0F0F0F0F0F0F0ULL) |
         (((x + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) >> 4)) != 0x3333333333333333ULL)
        return -1;
    x -= 0x3030303030303030ULL;
    x = x * 10 + (x >> 8);  // pairs of digits
    x = (((x & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
         (((x >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >> 32;
    return (int64_t)(uint32_t)x;
#else
    (void)pos;
    (void)len;
    return -1;
#endif
}

int parse_record()
{
    log_rec.hostname[0] = log_rec.datetime[0] = log_rec.url[0] = '\0';
    log_rec.refer[0] = log_rec.agent[0] = '\0';
    log_rec.resp_code = 0;
    log_rec.xfer_size = 0;
    log_len = log_lengths{};

    // The line feed is not part of the line; a NUL, met by the field walk,
    // ends it earlier.
    line_end = buffer_len < LOG_LINE_SIZE ? buffer_len : LOG_LINE_SIZE - 1;
    if (line_end > 0 && buffer[line_end - 1] == '\n')
        line_end--;
    split_done = split_by_masks(line_end);

    size_t pos = 0;
    log_len.hostname = copy_field(log_rec.hostname, sizeof log_rec.hostname, &pos, msg_big_host);
    pos = skip_field(pos, field_len(pos));  // ident
    pos = skip_field(pos, field_len(pos));  // user

    if (pos >= line_end || buffer[pos] != '[') {
        // The date does not start the next field: it is found by its "[" in
        // the line as split as a whole, wherever that stands.
        if (!split_done) {
            fmt_logrec();
            split_done = 1;
        }
        const void *bracket = memchr(buffer + pos, '[', line_end - pos);
        if (bracket == nullptr)
            return 0;
        pos = (size_t)((const char *)bracket - buffer);
    }
    size_t date_len = copy_field(log_rec.datetime, sizeof log_rec.datetime, &pos, msg_big_date);
    log_len.datetime = date_len;
    // A date of fewer than four characters has no fourth one: nothing left
    // over from an earlier line is looked at. (No field holds a NUL: the
    // line ends at its first one.)
    if (log_rec.datetime[0] != '[' || date_len < 4 ||
        log_rec.datetime[3] != '/' || at_line_end(pos))
        return 0;

    log_len.url = copy_field(log_rec.url, sizeof log_rec.url, &pos, msg_big_req);
    if (log_rec.url[0] != '"' || at_line_end(pos))
        return 0;

    size_t len = field_len(pos);
    int64_t v = digits8(pos, len);
    log_rec.resp_code = v >= 0 ? (int)v : field_int(pos, len);
    pos = skip_field(pos, len);

    len = field_len(pos);
    v = digits8(pos, len);
    if (v >= 0)
        log_rec.xfer_size = (uint64_t)v;
    else if (len > 0 && buffer[pos] != '-')
        log_rec.xfer_size = field_size(pos, len);
    pos = skip_field(pos, len);

    log_len.refer = copy_field(log_rec.refer, sizeof log_rec.refer, &pos, msg_big_ref);
    log_len.agent_at = pos;
    log_len.agent = copy_field(log_rec.agent, sizeof log_rec.agent, &pos, nullptr,
                               &log_len.agent_whole);
    return 1;
}
