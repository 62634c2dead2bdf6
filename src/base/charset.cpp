// base/charset.cpp -- converting catalogue texts out of code page 850 (see
// charset.h). One table holds every character above 0x7F that the catalogue
// may use; a test walks the German catalogue and fails on any byte the
// table lacks, so a new text cannot slip through unconverted.
#include "base/charset.h"

#include <langinfo.h>
#include <pthread.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct cp850_char {
    unsigned char cp850;   // the catalogue's byte
    unsigned short code;   // its Unicode code point
    unsigned char latin2;  // its ISO 8859-2 byte; 0 when that set lacks it
    char ascii;            // shown instead where a set lacks it
};

// In order of the code page 850 byte.
const cp850_char cp850_chars[] = {
    {0x81, 0x00FC, 0xFC, 'u'},  // u-umlaut
    {0x82, 0x00E9, 0xE9, 'e'},  // e-acute
    {0x84, 0x00E4, 0xE4, 'a'},  // a-umlaut
    {0x85, 0x00E0, 0x00, 'a'},  // a-grave
    {0x87, 0x00E7, 0xE7, 'c'},  // c-cedilla
    {0x8A, 0x00E8, 0x00, 'e'},  // e-grave
    {0x8E, 0x00C4, 0xC4, 'A'},  // capital A-umlaut
    {0x90, 0x00C9, 0xC9, 'E'},  // capital E-acute
    {0x94, 0x00F6, 0xF6, 'o'},  // o-umlaut
    {0x99, 0x00D6, 0xD6, 'O'},  // capital O-umlaut
    {0x9A, 0x00DC, 0xDC, 'U'},  // capital U-umlaut
    {0xE1, 0x00DF, 0xDF, 's'},  // sharp s
    {0xF8, 0x00B0, 0xB0, 'o'},  // degree sign
};

const cp850_char *find_char(unsigned char b)
{
    for (const cp850_char &c : cp850_chars)
        if (c.cp850 == b)
            return &c;
    return nullptr;
}

// The converted text being written: bytes go into dst while they fit (one
// byte kept for the terminator), a UTF-8 sequence whole or not at all; len
// counts the whole conversion, kept what dst holds.
struct text_out {
    char *dst;
    size_t cap;
    size_t len;
    size_t kept;
};

void put_bytes(text_out *o, const unsigned char *b, size_t n)
{
    if (o->kept == o->len && o->len + n < o->cap) {
        memcpy(o->dst + o->kept, b, n);
        o->kept += n;
    }
    o->len += n;
}

void put_byte(text_out *o, unsigned b)
{
    unsigned char c = (unsigned char)b;
    put_bytes(o, &c, 1);
}

void put_utf8(text_out *o, unsigned code)
{
    unsigned char b[3];
    if (code < 0x80) {
        b[0] = (unsigned char)code;
        put_bytes(o, b, 1);
    } else if (code < 0x800) {
        b[0] = (unsigned char)(0xC0 | code >> 6);
        b[1] = (unsigned char)(0x80 | (code & 0x3F));
        put_bytes(o, b, 2);
    } else {
        b[0] = (unsigned char)(0xE0 | code >> 12);
        b[1] = (unsigned char)(0x80 | (code >> 6 & 0x3F));
        b[2] = (unsigned char)(0x80 | (code & 0x3F));
        put_bytes(o, b, 3);
    }
}

// The single byte that shows c in cs (a Latin set), its fallback if cs lacks it.
unsigned latin_byte(const cp850_char &c, charset_id cs)
{
    if (cs == CHARSET_LATIN1)
        return c.code < 0x100 ? c.code : (unsigned char)c.ascii;
    return c.latin2 != 0 ? c.latin2 : (unsigned char)c.ascii;
}

int has_high_byte(const char *text)
{
    for (const unsigned char *p = (const unsigned char *)text; *p; p++)
        if (*p >= 0x80)
            return 1;
    return 0;
}

// Converted catalogue texts, found by the address of the text and the set.
// The German catalogue has a few dozen texts above ASCII, and at most three
// sets are asked for, so the table never fills; if it did, texts would go
// out unconverted rather than be converted again on every call.
enum { CONVERTED_SLOTS = 1024 };
struct converted_text {
    const char *text;
    charset_id cs;
    char *copy;
};
converted_text converted[CONVERTED_SLOTS];

size_t slot_of(const char *text, charset_id cs)
{
    uint64_t h = (uint64_t)(uintptr_t)text * 0x9E3779B97F4A7C15ULL + (uint64_t)cs;
    return (size_t)(h >> 54) % CONVERTED_SLOTS;
}

}  // namespace

size_t charset_convert(char *dst, size_t cap, const char *src, charset_id cs)
{
    text_out o = {dst, cap, 0, 0};
    for (const unsigned char *p = (const unsigned char *)src; *p; p++) {
        const cp850_char *c = *p >= 0x80 ? find_char(*p) : nullptr;
        if (*p < 0x80 || cs == CHARSET_CP850)
            put_byte(&o, *p);
        else if (c == nullptr)
            put_byte(&o, '?');
        else if (cs == CHARSET_UTF8)
            put_utf8(&o, c->code);
        else
            put_byte(&o, latin_byte(*c, cs));
    }
    if (cap != 0)
        dst[o.kept] = '\0';
    return o.len;
}

int charset_shows(const char *text, charset_id cs)
{
    for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
        if (*p < 0x80 || cs == CHARSET_CP850)
            continue;
        const cp850_char *c = find_char(*p);
        if (c == nullptr)
            return 0;
        if (cs == CHARSET_LATIN1 && c->code >= 0x100)
            return 0;
        if (cs == CHARSET_LATIN2 && c->latin2 == 0)
            return 0;
    }
    return 1;
}

// The table is shared by the threads of the threaded record path, which say
// their messages (in the German catalogue, texts above ASCII) side by side.
static pthread_mutex_t converted_lock = PTHREAD_MUTEX_INITIALIZER;

static const char *converted_text_of(const char *text, charset_id cs);

const char *charset_text(const char *text, charset_id cs)
{
    if (text == nullptr || cs == CHARSET_CP850 || !has_high_byte(text))
        return text;
    pthread_mutex_lock(&converted_lock);
    const char *copy = converted_text_of(text, cs);
    pthread_mutex_unlock(&converted_lock);
    return copy;
}

static const char *converted_text_of(const char *text, charset_id cs)
{
    size_t at = slot_of(text, cs);
    for (size_t tries = 0; tries < CONVERTED_SLOTS; tries++, at = (at + 1) % CONVERTED_SLOTS) {
        converted_text &slot = converted[at];
        if (slot.text == text && slot.cs == cs)
            return slot.copy;
        if (slot.text != nullptr)
            continue;
        size_t len = charset_convert(nullptr, 0, text, cs);
        char *copy = (char *)malloc(len + 1);
        if (copy == nullptr)
            return text;
        charset_convert(copy, len + 1, text, cs);
        slot = {text, cs, copy};
        return copy;
    }
    return text;
}

charset_id charset_of_codeset(const char *codeset)
{
    // Compared without case, '-' and '_': "UTF-8", "utf8", "ISO_8859-1" and
    // "ISO8859-1" all name one of the two sets followed.
    char name[16];
    size_t n = 0;
    for (const char *p = codeset != nullptr ? codeset : ""; *p; p++) {
        if (*p == '-' || *p == '_')
            continue;
        if (n + 1 >= sizeof name)
            return CHARSET_CP850;
        char ch = *p;
        name[n++] = ch >= 'A' && ch <= 'Z' ? (char)(ch - 'A' + 'a') : ch;
    }
    name[n] = '\0';
    if (strcmp(name, "utf8") == 0)
        return CHARSET_UTF8;
    if (strcmp(name, "iso88591") == 0)
        return CHARSET_LATIN1;
    return CHARSET_CP850;
}

charset_id charset_of_environment()
{
    char before[256];
    const char *cur = setlocale(LC_CTYPE, nullptr);
    size_t len = cur != nullptr ? strlen(cur) : 0;
    if (cur == nullptr || len >= sizeof before)
        memcpy(before, "C", 2);  // the program's own LC_CTYPE is always "C"
    else
        memcpy(before, cur, len + 1);
    if (setlocale(LC_CTYPE, "") == nullptr)
        return CHARSET_CP850;  // a locale that is not installed: nothing known
    charset_id cs = charset_of_codeset(nl_langinfo(CODESET));
    setlocale(LC_CTYPE, before);
    return cs;
}
