// agents/literals.h -- the texts an agent must hold for a rule to match it
// (internal to agents/).
//
// A rule's regex can only match a text that holds its required literals:
// sets of words (each in lower case) such that every match of the regex
// contains at least one word of each set. They are found by reading the regex
// itself: a run of plain characters that every match passes through, or,
// where the regex branches, one such word from each branch. Whatever the
// reader does not understand gives no set at all, and the rule is then
// tried on every agent; so a set, when there is one, never leaves out an
// agent the regex would match.
#pragma once

#include <cstddef>

enum {
    LITERAL_MAX = 24,     // characters kept of a word (a part of a required word is required too)
    LITERAL_WORDS = 256,  // words of one set at most; a regex of more branches gives none
    LITERAL_SETS = 6,     // sets a regex may need all of
};

// How far a word may stand from the start of a match, when nothing bounds it.
enum { LITERAL_FAR = 0xFFFF };

// Some word of the set is in every text the regex matches. before[i] is the
// most characters a match may hold in front of word i (LITERAL_FAR for any
// number): a match that holds word i at place q begins at q - before[i] or later.
struct literal_set {
    int n;
    char word[LITERAL_WORDS][LITERAL_MAX + 1];
    unsigned char len[LITERAL_WORDS];
    unsigned short before[LITERAL_WORDS];
};

// What a regex needs: a word of each of its sets (n 0: nothing known, the
// rule is tried on every agent).
struct literal_need {
    int n;
    literal_set set[LITERAL_SETS];
};

// The required literals of the regex (as PCRE2 reads it, without options but
// caseless, which the lower case covers).
void required_literals(const char *regex, literal_need *out);
