// tally/country.cpp -- the country table, its keys and the site-to-country rule.
// Exports ctry, ctry_code, ctry_idx(), init_countries(), ctry_of_site() and
// ctry_of_code().
// The order of the entries is observable (the country section keeps table order
// among equal hits), so ctry_code and the catalogues' country_desc must stay
// row for row in step: entry 0, the generic domains, the two-letter codes,
// then the codes added since.
#include "tally/country.h"

#include <cstddef>
#include <cstring>

country_code ctry[COUNTRY_ROWS];

// Domain code of each entry. Each block of two-letter codes MUST stay
// alphabetical, and new codes go at the end.
const char *const ctry_code[COUNTRY_ROWS] = {
    "",  // entry 0: sites that cannot be placed
    "com", "edu", "gov", "int", "mil", "net", "org", "arpa", "nato",
    "ad", "ae", "af", "ag", "ai", "al", "am", "an", "ao", "aq", "ar", "as",
    "at", "au", "aw", "az", "ba", "bb", "bd", "be", "bf", "bg", "bh", "bi",
    "bj", "bm", "bn", "bo", "br", "bs", "bt", "bv", "bw", "by", "bz", "ca",
    "cc", "cf", "cg", "ch", "ci", "ck", "cl", "cm", "cn", "co", "cr", "cs",
    "cu", "cv", "cx", "cy", "cz", "de", "dj", "dk", "dm", "do", "dz", "ec",
    "ee", "eg", "eh", "er", "es", "et", "fi", "fj", "fk", "fm", "fo", "fr",
    "fx", "ga", "gb", "gd", "ge", "gf", "gh", "gi", "gl", "gm", "gn", "gp",
    "gq", "gr", "gs", "gt", "gu", "gw", "gy", "hk", "hm", "hn", "hr", "ht",
    "hu", "id", "ie", "il", "in", "io", "iq", "ir", "is", "it", "jm", "jo",
    "jp", "ke", "kg", "kh", "ki", "km", "kn", "kp", "kr", "kw", "ky", "kz",
    "la", "lb", "lc", "li", "lk", "lr", "ls", "lt", "lu", "lv", "ly", "ma",
    "mc", "md", "mg", "mh", "mk", "ml", "mm", "mn", "mo", "mp", "mq", "mr",
    "ms", "mt", "mu", "mv", "mw", "mx", "my", "mz", "na", "nc", "ne", "nf",
    "ng", "ni", "nl", "no", "np", "nr", "nt", "nu", "nz", "om", "pa", "pe",
    "pf", "pg", "ph", "pk", "pl", "pm", "pn", "pr", "pt", "pw", "py", "qa",
    "re", "ro", "ru", "rw", "sa", "sb", "sc", "sd", "se", "sg", "sh", "si",
    "sj", "sk", "sl", "sm", "sn", "so", "sr", "st", "su", "sv", "sy", "sz",
    "tc", "td", "tf", "tg", "th", "tj", "tk", "tm", "tn", "to", "tp", "tr",
    "tt", "tv", "tw", "tz", "ua", "ug", "uk", "um", "us", "uy", "uz", "va",
    "vc", "ve", "vg", "vi", "vn", "vu", "wf", "ws", "ye", "yt", "yu", "za",
    "zm", "zr", "zw",
    // Appended later, alphabetically among themselves: codes the databases of
    // numeric addresses return and country domains of today. They come after
    // the older rows so that ties between those keep their order.
    "ac", "ax", "bl", "bq", "cd", "cw", "eu", "gg", "im", "je", "me", "mf",
    "ps", "rs", "ss", "sx", "tl", "xk",
};

// Keys of the entries, computed once, and the same keys sorted with their
// entry numbers for the lookup. The table's codes are at most four lower-case
// letters, so their keys are distinct; should two ever coincide, the stable
// sort and the lower-bound search still give the one first in table order.
struct key_entry {
    uint32_t key;
    int entry;
};
static uint32_t entry_key[COUNTRY_ROWS];
static key_entry sorted_key[COUNTRY_ROWS];
static bool keys_ready;

// Reads the text as a base-32 number, last character lowest, a = 1 .. z = 26.
// Characters are signed 8-bit values; the sum wraps at 32 bits and the shift
// is taken modulo 32, so long labels fold onto the same 32 bits.
uint32_t ctry_idx(const char *str)
{
    uint32_t key = 0;
    unsigned shift = 0;
    for (size_t i = strlen(str); i > 0; i--) {
        int c = (signed char)str[i - 1];
        key += (uint32_t)(c - 96) << (shift % 32);
        shift += 5;
    }
    return key;
}

static void build_keys()
{
    for (int i = 0; i < COUNTRY_ROWS; i++) {
        entry_key[i] = ctry_idx(ctry_code[i]);
        // insertion sort: a few hundred rows, once per process
        int j = i;
        while (j > 0 && sorted_key[j - 1].key > entry_key[i]) {
            sorted_key[j] = sorted_key[j - 1];
            j--;
        }
        sorted_key[j] = {entry_key[i], i};
    }
    keys_ready = true;
}

void init_countries()
{
    if (!keys_ready) build_keys();
    for (int i = 0; i < COUNTRY_ROWS; i++) {
        ctry[i].idx = entry_key[i];
        ctry[i].desc = country_desc[i];
        ctry[i].count = ctry[i].files = 0;
        ctry[i].xfer = 0.0;
    }
}

// Entry whose key equals key, or 0 when none does.
static int find_key(uint32_t key)
{
    size_t lo = 0, hi = COUNTRY_ROWS;
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (sorted_key[mid].key < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < COUNTRY_ROWS && sorted_key[lo].key == key ? sorted_key[lo].entry : 0;
}

// The site's last label picks the entry: none without a dot, none for a label
// that starts with a digit (a dotted numeric address). Case is not folded, so
// "DE" matches nothing; a trailing dot leaves an empty label, key 0, entry 0.
int ctry_of_site(const char *name)
{
    if (name == nullptr) return 0;
    const char *dot = strrchr(name, '.');
    if (dot == nullptr) return 0;
    const char *label = dot + 1;
    if (*label >= '0' && *label <= '9') return 0;
    if (!keys_ready) build_keys();
    return find_key(ctry_idx(label));
}

// The databases write ISO 3166-1 codes in capitals; the table's keys are of
// lower-case domain codes. "GB" thus finds gb, "Great Britain (UK)", the
// row of that ISO code (the table's uk row is the domain), and "EU" the eu
// row; region codes such as "AP" are in no row and give entry 0.
int ctry_of_code(const char *code)
{
    if (code == nullptr)
        return 0;
    char low[3];
    for (int i = 0; i < 2; i++) {
        char c = code[i];
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
        else if (c < 'a' || c > 'z')
            return 0;  // also the terminator of a shorter code
        low[i] = c;
    }
    if (code[2] != '\0')
        return 0;
    low[2] = '\0';
    if (!keys_ready) build_keys();
    return find_key(ctry_idx(low));  // two letters never reach the longer generic codes' keys
}
