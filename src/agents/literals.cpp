// agents/literals.cpp -- the required literals of a rule's regex (see
// literals.h). A small reader of the regex: sequences, branches, groups,
// classes, escapes and quantifiers, as PCRE2 reads them. A sequence offers
// each run of plain characters that every match passes through, and what
// each group there at least once needs; of those, the LITERAL_SETS sets
// whose shortest words are longest are kept, all needed. Branches need a
// word from each: of each branch's best set. Along the way the reader adds
// up the most characters a match can hold in front of each word.
#include "agents/literals.h"

#include <cstring>

enum { DEPTH_MAX = 8 };  // groups within groups; deeper gives no set
static const unsigned FAR = LITERAL_FAR;

struct lit_reader {
    const char *p;
    int depth;
    int bad;  // something the reader does not understand: no set
};

static int is_digit(char c) { return c >= '0' && c <= '9'; }

static int is_alnum(char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

static char lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

// Lengths of text, FAR standing for any: sums and products stop there.
static unsigned add_len(unsigned a, unsigned b)
{
    return a >= FAR || b >= FAR || a + b >= FAR ? FAR : a + b;
}

static unsigned mul_len(unsigned a, unsigned times)
{
    if (a == 0 || times == 0)
        return 0;
    if (a >= FAR || times >= FAR || (unsigned long)a * times >= FAR)
        return FAR;
    return a * times;
}

// The shortest word of a set; -1 for no set.
static int set_score(const literal_set *s)
{
    if (s->n == 0)
        return -1;
    int least = LITERAL_MAX + 1;
    for (int i = 0; i < s->n; i++)
        if (s->len[i] < least)
            least = s->len[i];
    return least;
}

// 1 when set a is better than b: a longer shortest word, or as long with fewer words.
static int better(const literal_set *a, const literal_set *b)
{
    int x = set_score(a), y = set_score(b);
    return x > y || (x == y && a->n < b->n);
}

static int same_set(const literal_set *a, const literal_set *b)
{
    if (a->n != b->n)
        return 0;
    for (int i = 0; i < a->n; i++)
        if (a->len[i] != b->len[i] || a->before[i] != b->before[i] ||
            memcmp(a->word[i], b->word[i], a->len[i]) != 0)
            return 0;
    return 1;
}

// Adds cand, its words shifted by shift characters, to the sets need keeps,
// the best first, dropping the worst when there are more than LITERAL_SETS.
static void keep_set(literal_need *need, const literal_set *cand, unsigned shift)
{
    if (cand->n == 0)
        return;
    literal_set moved = *cand;
    for (int i = 0; i < moved.n; i++)
        moved.before[i] = (unsigned short)add_len(moved.before[i], shift);
    for (int i = 0; i < need->n; i++)
        if (same_set(&need->set[i], &moved))
            return;
    int at = need->n;
    while (at > 0 && better(&moved, &need->set[at - 1]))
        at--;
    if (at >= LITERAL_SETS)
        return;
    int last = need->n < LITERAL_SETS ? need->n : LITERAL_SETS - 1;
    for (int i = last; i > at; i--)
        need->set[i] = need->set[i - 1];
    need->set[at] = moved;
    if (need->n < LITERAL_SETS)
        need->n++;
}

// A run of plain characters: its first LITERAL_MAX are kept, its length,
// and how many characters a match may hold before it.
struct lit_run {
    char text[LITERAL_MAX];
    size_t len;
    unsigned before;
};

static void run_add(lit_run *run, char c, unsigned before)
{
    if (run->len == 0)
        run->before = before;
    if (run->len < (size_t)LITERAL_MAX)
        run->text[run->len] = lower(c);
    run->len++;
}

// Offers the run as a set of one word, and starts a new run.
static void run_offer(lit_run *run, literal_need *best)
{
    if (run->len > 0) {
        static literal_set one;  // 6 KiB: not on the stack
        one.n = 1;
        size_t n = run->len < (size_t)LITERAL_MAX ? run->len : (size_t)LITERAL_MAX;
        memcpy(one.word[0], run->text, n);
        one.word[0][n] = '\0';
        one.len[0] = (unsigned char)n;
        one.before[0] = (unsigned short)run->before;
        keep_set(best, &one, 0);
    }
    run->len = 0;
}

// A quantifier at the reader: 0 for none (the reader stays; the item is
// there once), else 1 with the reader past it and a lazy or possessive sign
// after it, *least the fewest repeats (0, or 1 for one and more) and *most
// the most (FAR for any number).
static int read_quantifier(lit_reader *r, unsigned *least, unsigned *most)
{
    const char *p = r->p;
    *least = *most = 1;
    if (*p == '?') {
        *least = 0;
        p++;
    } else if (*p == '*' || *p == '+') {
        *least = *p == '+';
        *most = FAR;
        p++;
    } else if (*p == '{') {
        const char *q = p + 1;
        if (!is_digit(*q))
            return 0;  // a "{" that opens no quantifier is a plain character
        unsigned lo = 0, hi;
        for (; is_digit(*q); q++)
            lo = lo < FAR ? lo * 10 + (unsigned)(*q - '0') : FAR;
        hi = lo;
        if (*q == ',') {
            q++;
            if (!is_digit(*q))
                hi = FAR;
            else
                for (hi = 0; is_digit(*q); q++)
                    hi = hi < FAR ? hi * 10 + (unsigned)(*q - '0') : FAR;
        }
        if (*q != '}')
            return 0;
        *least = lo > 0;
        *most = hi >= FAR ? FAR : hi;
        p = q + 1;
    } else {
        return 0;
    }
    if (*p == '?' || *p == '+')
        p++;
    r->p = p;
    return 1;
}

// The escapes that stand for a class or an assertion, never a plain character.
static int is_class_escape(char e) { return strchr("dDwWsShHvVbBAzZG", e) != nullptr; }
// Of those, the ones that match no character (assertions).
static int is_assertion_escape(char e) { return strchr("bBAzZG", e) != nullptr; }

// Passes a character class [...] over.
static void skip_class(lit_reader *r)
{
    const char *p = r->p + 1;
    if (*p == '^')
        p++;
    if (*p == ']')
        p++;  // a "]" first is a member
    while (*p != ']') {
        if (*p == '\0') {
            r->bad = 1;
            return;
        }
        if (*p == '\\') {
            if (p[1] == '\0' || (is_alnum(p[1]) && !is_class_escape(p[1]))) {
                r->bad = 1;  // \x.., \p{..}, \Q and the like
                return;
            }
            p += 2;
            continue;
        }
        if (p[0] == '[' && p[1] == ':') {
            const char *end = strstr(p + 2, ":]");
            if (end == nullptr) {
                r->bad = 1;
                return;
            }
            p = end + 2;
            continue;
        }
        p++;
    }
    r->p = p + 1;
}

static void read_alternation(lit_reader *r, literal_need *out, unsigned *longest);

// A group "(...)" at the reader, into out, with the most characters it
// matches; lookarounds give no set and match none.
static void read_group(lit_reader *r, literal_need *out, unsigned *longest)
{
    out->n = 0;
    *longest = 0;
    const char *p = r->p + 1;
    int look = 0;
    if (*p == '?') {
        if (p[1] == ':' || p[1] == '>') {
            p += 2;
        } else if (p[1] == '=' || p[1] == '!') {
            p += 2;
            look = 1;
        } else if (p[1] == '<' && (p[2] == '=' || p[2] == '!')) {
            p += 3;
            look = 1;
        } else if ((p[1] == '<' && is_alnum(p[2])) || (p[1] == 'P' && p[2] == '<')) {
            const char *end = strchr(p, '>');
            if (end == nullptr) {
                r->bad = 1;
                return;
            }
            p = end + 1;
        } else {
            r->bad = 1;  // options, comments, recursion, conditions
            return;
        }
    } else if (*p == '*') {
        r->bad = 1;  // a verb
        return;
    }
    if (++r->depth > DEPTH_MAX) {
        r->bad = 1;
        return;
    }
    r->p = p;
    read_alternation(r, out, longest);
    r->depth--;
    if (r->bad)
        return;
    if (*r->p != ')') {
        r->bad = 1;
        return;
    }
    r->p++;
    if (look) {
        out->n = 0;
        *longest = 0;
    }
}

// A sequence up to "|", ")" or the end, into best, with the most
// characters it matches in *longest.
static void read_sequence(lit_reader *r, literal_need *best, unsigned *longest)
{
    best->n = 0;
    lit_run run = {};
    unsigned before = 0;  // the most characters matched so far
    unsigned least, most;
    for (;;) {
        char c = *r->p;
        if (c == '\0' || c == '|' || c == ')')
            break;
        if (c == '(') {
            run_offer(&run, best);
            literal_need inner;
            unsigned inner_len;
            read_group(r, &inner, &inner_len);
            if (r->bad)
                return;
            read_quantifier(r, &least, &most);
            if (least > 0)
                for (int i = 0; i < inner.n; i++)
                    keep_set(best, &inner.set[i], before);
            before = add_len(before, mul_len(inner_len, most));
            continue;
        }
        if (c == '[' || c == '.' || c == '^' || c == '$') {
            run_offer(&run, best);
            if (c == '[')
                skip_class(r);
            else
                r->p++;
            if (r->bad)
                return;
            read_quantifier(r, &least, &most);
            if (c != '^' && c != '$')
                before = add_len(before, most);
            continue;
        }
        if (c == '*' || c == '+' || c == '?' || (c == '{' && read_quantifier(r, &least, &most))) {
            r->bad = 1;  // a quantifier of nothing
            return;
        }
        if (c == '{' && (is_digit(r->p[1]) || r->p[1] == ',' || r->p[1] == ' ')) {
            r->bad = 1;  // "{,3}" or "{ 1}": a quantifier to some versions of PCRE2
            return;
        }
        if ((unsigned char)c >= 0x80) {
            run_offer(&run, best);  // its case is PCRE2's tables' affair: no word holds it
            r->p++;
            read_quantifier(r, &least, &most);
            before = add_len(before, most);
            continue;
        }
        char ch = c;
        if (c == '\\') {
            char e = r->p[1];
            if (e == '\0' || (is_alnum(e) && !is_class_escape(e))) {
                r->bad = 1;  // a back reference, \x.., \Q, \K and the like
                return;
            }
            r->p += 2;
            if (is_alnum(e)) {
                run_offer(&run, best);
                read_quantifier(r, &least, &most);
                if (!is_assertion_escape(e))
                    before = add_len(before, most);
                continue;
            }
            ch = e;
        } else {
            r->p++;
        }
        if (!read_quantifier(r, &least, &most) && *r->p == '{' &&
            (is_digit(r->p[1]) || r->p[1] == ',' || r->p[1] == ' ')) {
            r->bad = 1;  // a "{" after a character that is no quantifier this reader knows
            return;
        }
        if (least == 0) {
            run_offer(&run, best);  // the character may be missing
        } else {
            run_add(&run, ch, before);
            if (most > 1)
                run_offer(&run, best);  // it may repeat: what follows need not touch it
        }
        before = add_len(before, most);
    }
    run_offer(&run, best);
    *longest = before;
}

// Branches up to ")" or the end, with the most characters any of them
// matches. One branch needs what its sequence needs; several need a word of
// the best set of each.
static void read_alternation(lit_reader *r, literal_need *out, unsigned *longest)
{
    read_sequence(r, out, longest);
    if (r->bad || *r->p != '|')
        return;
    literal_set *all = &out->set[0];  // the first branch's best set, then the others' words
    int none = out->n == 0;
    out->n = none ? 0 : 1;
    while (!r->bad && *r->p == '|') {
        r->p++;
        literal_need branch;
        unsigned branch_len;
        read_sequence(r, &branch, &branch_len);
        if (branch_len > *longest)
            *longest = branch_len;
        if (branch.n == 0 || all->n + branch.set[0].n > LITERAL_WORDS)
            none = 1;
        if (none)
            continue;
        const literal_set *b = &branch.set[0];
        for (int i = 0; i < b->n; i++) {
            int dup = 0;
            for (int k = 0; k < all->n && !dup; k++)
                dup = all->len[k] == b->len[i] && all->before[k] == b->before[i] &&
                      memcmp(all->word[k], b->word[i], b->len[i]) == 0;
            if (dup)
                continue;
            memcpy(all->word[all->n], b->word[i], sizeof all->word[0]);
            all->len[all->n] = b->len[i];
            all->before[all->n] = b->before[i];
            all->n++;
        }
    }
    if (none)
        out->n = 0;
}

void required_literals(const char *regex, literal_need *out)
{
    lit_reader r = {regex, 0, 0};
    unsigned longest;
    read_alternation(&r, out, &longest);
    if (r.bad || *r.p != '\0')
        out->n = 0;
}
