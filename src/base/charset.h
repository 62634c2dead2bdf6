// base/charset.h -- the catalogue's code page 850 bytes in the character sets
// that show them: UTF-8 for the pages and for UTF-8 terminals, ISO 8859-1 for
// Latin-1 terminals, ISO 8859-2 for the glyphs of gd's built-in fonts.
// Only catalogue texts are converted: names from the log, file names and the
// user's own texts are bytes of unknown set and go out as they are.
// Plain ASCII is the same in every set, so the English catalogue comes back
// unchanged.
#pragma once

#include <cstddef>

enum charset_id {
    CHARSET_CP850,   // the catalogue's own bytes, unchanged
    CHARSET_UTF8,    // pages; terminals of a UTF-8 locale
    CHARSET_LATIN1,  // terminals of an ISO 8859-1 locale
    CHARSET_LATIN2,  // gd's built-in fonts
};

// Writes the code page 850 text src, converted to cs, into dst of cap bytes,
// always terminated. A character that cs lacks becomes its ASCII fallback
// (e-grave drawn as e); a byte above 0x7F that the table does not know
// becomes '?'. Returns the length of the whole conversion, so a result
// >= cap means dst was cut; a cut falls between characters, never inside a
// UTF-8 sequence.
size_t charset_convert(char *dst, size_t cap, const char *src, charset_id cs);

// 1 when every byte of text is ASCII or a character that cs shows as itself
// (no fallback, no '?'); else 0.
int charset_shows(const char *text, charset_id cs);

// The catalogue text in cs: text itself when nothing changes (ASCII, or cs is
// code page 850), else a copy converted once and kept until the process ends,
// so the result may be used as long as the catalogue. Only for texts that
// never change (catalogue entries): the copy is found again by the address.
// When no copy can be made (no memory), text itself.
const char *charset_text(const char *text, charset_id cs);

// The set a locale's codeset name (as nl_langinfo(CODESET) gives it) calls
// for: UTF-8 and ISO 8859-1 are followed, every other set (the C locale's
// ASCII among them) keeps the catalogue's code page 850 bytes.
charset_id charset_of_codeset(const char *codeset);

// The set of the locale that the environment (LC_ALL, LC_CTYPE, LANG) names
// for the terminal. The locale is only looked at: LC_CTYPE is set back to
// what it was, and no other category is touched, so number formats and the
// character classes of log text stay those of the C locale.
charset_id charset_of_environment();
