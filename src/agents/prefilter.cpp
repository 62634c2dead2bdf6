// agents/prefilter.cpp -- which rules can match an agent, and where, found
// from the words the agent holds (see rules.h).
//
// Every rule's regex gives the words an agent must hold for it to match:
// sets of them, a word of each set (agents/literals.h). The distinct words
// of all rules are indexed by their first four characters (the words of two
// and three by their first two, those of one by itself); an agent, put in
// lower case, is walked once, and at each place the words that begin there
// are looked up and compared eight bytes at a time. A rule is tried only when the agent holds
// a word of each of its sets (or when it has none).
//
// On a long agent the places of the words are kept as well: a match that
// holds word w at place q begins at most before(w) characters ahead of q, so
// a rule whose set gives that bound for each of its words need only be
// tried from those places (match_windows).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "agents/literals.h"
#include "agents/rules.h"
#include "base/text.h"

int prefilter_on = 1;

enum {
    PAIR_BITS = 65536,   // a bit for each pair of characters a word of two or three begins with
    KEY_BITS = 65536,    // a bit for each hash of the four characters a longer word begins with
    BUCKETS = 8192,      // the words by a hash of their first characters
    PLACES_MAX = 1 << 16,  // places of words kept for one agent at most
    LOWERED_PAD = 8,       // bytes after the agent in lower case, read by the comparisons
};

struct word_entry {
    char text[32];  // the word, then zeros: read eight bytes at a time
    uint32_t len;
};

struct rule_word {
    uint32_t word;
    uint32_t before;  // most characters of a match in front of it; LITERAL_FAR: unbounded
};

struct word_span {
    uint32_t at, n;  // rule_words[at .. at + n)
};

static word_entry *words;
static uint32_t words_n, words_cap;
static rule_word *rule_words;  // the words of every rule's sets, set after set
static uint32_t rule_words_n, rule_words_cap;
static word_span *rule_sets;   // the sets of every rule, rule after rule
static uint32_t rule_sets_n, rule_sets_cap;
static uint64_t pair_bits[PAIR_BITS / 64];
static uint64_t key_bits[KEY_BITS / 64];
static uint32_t bucket_start[BUCKETS + 1];  // words of bucket b: bucket_word[start[b]..start[b+1])
static uint32_t *bucket_word;
static int32_t one_char_word[256];          // the word of one character, or -1

static inline unsigned pair_of(const unsigned char *p) { return (unsigned)p[0] << 8 | p[1]; }
static inline unsigned hash_key(uint32_t key) { return (key * 2654435761u) >> 16; }  // 16 bits
// The bucket of a word of two or three characters (by its pair), or of a longer one (by its key).
static inline unsigned pair_bucket(unsigned pair) { return (pair * 40503u >> 3) & (BUCKETS / 2 - 1); }
static inline unsigned key_bucket(unsigned h) { return BUCKETS / 2 + (h & (BUCKETS / 2 - 1)); }

void free_prefilter()
{
    free(words);
    free(rule_words);
    free(rule_sets);
    free(bucket_word);
    words = nullptr;
    rule_words = nullptr;
    rule_sets = nullptr;
    bucket_word = nullptr;
    words_n = words_cap = rule_words_n = rule_words_cap = rule_sets_n = rule_sets_cap = 0;
    memset(pair_bits, 0, sizeof pair_bits);
    memset(key_bits, 0, sizeof key_bits);
    memset(bucket_start, 0, sizeof bucket_start);
    for (int32_t &w : one_char_word)
        w = -1;
}

uint32_t prefilter_words() { return words_n; }

// Room for one more of n in an array of cap; 0 = room, 1 = no memory.
template <typename T> static int room_for(T **a, uint32_t n, uint32_t *cap, uint32_t first)
{
    if (n < *cap)
        return 0;
    uint32_t grown_cap = *cap ? *cap * 2 : first;
    T *grown = (T *)realloc(*a, grown_cap * sizeof *grown);
    if (grown == nullptr)
        return 1;
    *a = grown;
    *cap = grown_cap;
    return 0;
}

// The number of the word, added when it is new; -1 when memory is exhausted.
static long word_number(const char *text, uint32_t len)
{
    for (uint32_t i = 0; i < words_n; i++)
        if (words[i].len == len && memcmp(words[i].text, text, len) == 0)
            return i;
    if (room_for(&words, words_n, &words_cap, 512) != 0)
        return -1;
    memset(words[words_n].text, 0, sizeof words[words_n].text);
    memcpy(words[words_n].text, text, len);
    words[words_n].len = len;
    return words_n++;
}

int add_rule_words(agent_rule *r, const char *regex)
{
    static literal_need need;  // 43 KiB: not on the stack
    required_literals(regex, &need);
    r->sets_at = rule_sets_n;
    r->sets_n = 0;
    for (int i = 0; i < need.n; i++) {
        const literal_set *set = &need.set[i];
        uint32_t at = rule_words_n;
        for (int k = 0; k < set->n; k++) {
            long w = word_number(set->word[k], set->len[k]);
            if (w < 0 || room_for(&rule_words, rule_words_n, &rule_words_cap, 1024) != 0)
                return 1;
            rule_words[rule_words_n++] = rule_word{(uint32_t)w, set->before[k]};
        }
        if (room_for(&rule_sets, rule_sets_n, &rule_sets_cap, 1024) != 0)
            return 1;
        rule_sets[rule_sets_n++] = word_span{at, (uint32_t)set->n};
        r->sets_n++;
    }
    return 0;
}

// The bucket of word i: by its first four characters, or its first two.
static unsigned word_bucket(uint32_t i)
{
    const unsigned char *t = (const unsigned char *)words[i].text;
    return words[i].len >= 4 ? key_bucket(hash_key(load_u32(t))) : pair_bucket(pair_of(t));
}

int index_prefilter()
{
    memset(pair_bits, 0, sizeof pair_bits);
    memset(key_bits, 0, sizeof key_bits);
    memset(bucket_start, 0, sizeof bucket_start);
    for (int32_t &w : one_char_word)
        w = -1;
    for (uint32_t i = 0; i < words_n; i++) {
        const unsigned char *t = (const unsigned char *)words[i].text;
        if (words[i].len == 1) {
            one_char_word[t[0]] = (int32_t)i;
            continue;
        }
        if (words[i].len >= 4) {
            unsigned h = hash_key(load_u32(t));
            key_bits[h / 64] |= 1ull << (h % 64);
        } else {
            unsigned pair = pair_of(t);
            pair_bits[pair / 64] |= 1ull << (pair % 64);
        }
        bucket_start[word_bucket(i) + 1]++;
    }
    for (int b = 0; b < BUCKETS; b++)
        bucket_start[b + 1] += bucket_start[b];
    free(bucket_word);
    bucket_word = (uint32_t *)malloc((words_n + 1) * sizeof *bucket_word);
    if (bucket_word == nullptr)
        return 1;
    static uint32_t fill[BUCKETS];
    memcpy(fill, bucket_start, sizeof fill);
    for (uint32_t i = 0; i < words_n; i++)
        if (words[i].len > 1)
            bucket_word[fill[word_bucket(i)]++] = i;
    return 0;
}

// Notes word w at place at: found, and, while places are kept, where.
static void note_word(agent_matcher *m, uint32_t w, size_t at)
{
    m->found[w / 64] |= 1ull << (w % 64);
    if (m->places_kept) {
        if (m->places_n == PLACES_MAX) {
            m->places_kept = 0;  // too many to be worth it: every rule tries everywhere
            return;
        }
        m->place_word[m->places_n] = w;
        m->place_at[m->places_n] = (uint32_t)at;
        m->places_n++;
    }
}

// Room in the matcher for n characters and, when places are kept, for their places.
static int matcher_room(agent_matcher *m, size_t len, int places)
{
    if (len + LOWERED_PAD > m->lowered_cap) {
        size_t cap = len + LOWERED_PAD > 4096 ? len + LOWERED_PAD : 4096;
        char *grown = (char *)realloc(m->lowered, cap);
        if (grown == nullptr)
            return 1;
        m->lowered = grown;
        m->lowered_cap = cap;
    }
    if (places && m->place_word == nullptr) {
        m->place_word = (uint32_t *)malloc(PLACES_MAX * sizeof *m->place_word);
        m->place_at = (uint32_t *)malloc(PLACES_MAX * sizeof *m->place_at);
        m->word_first = (uint32_t *)malloc((words_n + 1) * sizeof *m->word_first);
        m->by_word = (uint32_t *)malloc(PLACES_MAX * sizeof *m->by_word);
        m->windows = (match_window *)malloc(PLACES_MAX * sizeof *m->windows);
        if (m->place_word == nullptr || m->place_at == nullptr || m->word_first == nullptr ||
            m->by_word == nullptr || m->windows == nullptr)
            return 1;
    }
    return 0;
}

// The places of the words grouped by word, in the order of the agent:
// word w's places are by_word[word_first[w] .. word_first[w + 1]).
static void group_places(agent_matcher *m)
{
    memset(m->word_first, 0, (words_n + 1) * sizeof *m->word_first);
    for (uint32_t i = 0; i < m->places_n; i++)
        m->word_first[m->place_word[i] + 1]++;
    for (uint32_t w = 0; w < words_n; w++)
        m->word_first[w + 1] += m->word_first[w];
    // the counts become the ends of the groups as they are filled, then the starts again
    for (uint32_t i = 0; i < m->places_n; i++)
        m->by_word[m->word_first[m->place_word[i]]++] = m->place_at[i];
    for (uint32_t w = words_n; w > 0; w--)
        m->word_first[w] = m->word_first[w - 1];
    m->word_first[0] = 0;
}

// The words of bucket b that stand at p (with left characters from p on).
static inline void note_bucket(agent_matcher *m, unsigned b, const unsigned char *p, size_t left,
                               size_t at)
{
    static const uint64_t mask[9] = {0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFFull,
                                     0xFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFull, ~0ull};
    uint64_t head = load_u64(p);
    for (uint32_t k = bucket_start[b]; k < bucket_start[b + 1]; k++) {
        uint32_t w = bucket_word[k];
        const word_entry *e = &words[w];
        if (e->len > left)
            continue;
        size_t n = e->len < 8 ? e->len : 8;
        if (((head ^ load_u64(e->text)) & mask[n]) != 0)
            continue;
        if (e->len > 8 && memcmp(p + 8, e->text + 8, e->len - 8) != 0)
            continue;
        note_word(m, w, at);
    }
}

int find_words(agent_matcher *m, const char *text, size_t len)
{
    int places = len >= WINDOWS_FROM;
    if (matcher_room(m, len, places) != 0)
        return 1;
    unsigned char *low = (unsigned char *)m->lowered;
    for (size_t i = 0; i < len; i++) {
        unsigned char c = (unsigned char)text[i];
        low[i] = c >= 'A' && c <= 'Z' ? (unsigned char)(c - 'A' + 'a') : c;
    }
    memset(low + len, 0, LOWERED_PAD);
    memset(m->found, 0, ((words_n + 63) / 64) * sizeof *m->found);
    m->places_kept = places;
    m->places_n = 0;
    if (words_n == 0)
        return 0;  // no rule has a word: each is tried
    for (size_t i = 0; i < len; i++) {
        const unsigned char *p = low + i;
        int32_t one = one_char_word[p[0]];
        if (one >= 0)
            note_word(m, (uint32_t)one, i);
        size_t left = len - i;
        if (left < 2)
            break;
        unsigned pair = pair_of(p);
        if (pair_bits[pair / 64] & (1ull << (pair % 64)))
            note_bucket(m, pair_bucket(pair), p, left, i);
        if (left < 4)
            continue;
        unsigned h = hash_key(load_u32(p));
        if (key_bits[h / 64] & (1ull << (h % 64)))
            note_bucket(m, key_bucket(h), p, left, i);
    }
    if (m->places_kept)
        group_places(m);
    return 0;
}

int rule_may_match(const agent_matcher *m, const agent_rule *r)
{
    for (uint32_t i = 0; i < r->sets_n; i++) {
        const word_span *set = &rule_sets[r->sets_at + i];
        int any = 0;
        for (uint32_t k = 0; k < set->n && !any; k++) {
            uint32_t w = rule_words[set->at + k].word;
            any = (m->found[w / 64] >> (w % 64)) & 1;
        }
        if (!any)
            return 0;
    }
    return 1;
}

uint32_t match_windows(agent_matcher *m, const agent_rule *r)
{
    if (!m->places_kept)
        return 0;
    // The set whose words stand at the fewest places, of those whose every
    // word bounds how far ahead a match begins.
    const word_span *best = nullptr;
    uint32_t best_places = 0;
    for (uint32_t i = 0; i < r->sets_n; i++) {
        const word_span *set = &rule_sets[r->sets_at + i];
        uint32_t places = 0;
        int bounded = 1;
        for (uint32_t k = 0; k < set->n && bounded; k++) {
            const rule_word *rw = &rule_words[set->at + k];
            bounded = rw->before < LITERAL_FAR;
            places += m->word_first[rw->word + 1] - m->word_first[rw->word];
        }
        if (bounded && (best == nullptr || places < best_places)) {
            best = set;
            best_places = places;
        }
    }
    if (best == nullptr || best_places == 0 || best_places > PLACES_MAX)
        return 0;
    uint32_t n = 0;
    for (uint32_t k = 0; k < best->n; k++) {
        const rule_word *rw = &rule_words[best->at + k];
        for (uint32_t p = m->word_first[rw->word]; p < m->word_first[rw->word + 1]; p++) {
            uint32_t at = m->by_word[p];
            m->windows[n++] = match_window{at > rw->before ? at - rw->before : 0, at};
        }
    }
    if (best->n > 1)
        std::sort(m->windows, m->windows + n,
                  [](const match_window &a, const match_window &b) { return a.from < b.from; });
    // Windows that meet or overlap become one.
    uint32_t merged = 0;
    for (uint32_t i = 0; i < n; i++) {
        if (merged > 0 && m->windows[i].from <= m->windows[merged - 1].to + 1) {
            if (m->windows[i].to > m->windows[merged - 1].to)
                m->windows[merged - 1].to = m->windows[i].to;
        } else {
            m->windows[merged++] = m->windows[i];
        }
    }
    return merged;
}
