// bench/gen_log.cpp -- a seeded generator of synthetic combined-format access logs.
//
//   gen_log [--visits] SEED LINES > access.log
//
// The same SEED and LINES give the same bytes on every run. By default each
// line's host, URL, referrer and agent are drawn on their own; --visits
// groups the lines into visits (see "visits" below), as a real server's log
// is grouped. The log covers
// January to May 2024 in time order, at a steady rate that rises by day and
// falls by night. URL, host, referrer and agent popularity follow Zipf-like
// laws, so a few entries take many hits and a long tail takes one or two.
// About one line in a thousand is malformed (a lost quote, garbage, an empty
// line, a cut line, a bad date, now and then a line of over 5000 characters).
//
// At the end a summary goes to standard error, one line per month:
//   month 2024-01 lines N hosts N urls N refs N agents N
// with the distinct entries of that month as the analyzer should count them
// (a URL without its query and index name, a referrer without its query),
// then one "total" line. Built by bench/run with g++ -O2; not part of the
// main build.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// ---------------------------------------------------------------- random

uint64_t rng_state;

uint64_t mix64(uint64_t z)  // splitmix64's finaliser
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

uint64_t next_u64()  // splitmix64: tiny, fast and good enough for test data
{
    return mix64(rng_state += 0x9E3779B97F4A7C15ULL);
}

uint32_t below(uint32_t n)  // uniform in [0, n)
{
    return (uint32_t)(((next_u64() >> 32) * (uint64_t)n) >> 32);
}

double unit_of(uint64_t z)  // the top 53 bits of z as a fraction in [0, 1)
{
    return (double)(z >> 11) * (1.0 / 9007199254740992.0);
}

double unit() { return unit_of(next_u64()); }  // uniform in [0, 1)

bool chance(double p) { return unit() < p; }

template <size_t N> const char *pick(const char *const (&words)[N]) { return words[below(N)]; }

// ---------------------------------------------------------------- Zipf draw

// Cumulative weights 1/rank^s with a guide table, so a draw is one table look-up
// and a short binary search.
struct zipf_table {
    std::vector<double> cdf;
    std::vector<uint32_t> guide;
};

constexpr size_t GUIDE_SIZE = 1 << 16;

void make_zipf(zipf_table &z, size_t n, double s)
{
    z.cdf.resize(n);
    double sum = 0;
    for (size_t i = 0; i < n; i++) {
        sum += 1.0 / std::pow((double)(i + 1), s);
        z.cdf[i] = sum;
    }
    for (size_t i = 0; i < n; i++)
        z.cdf[i] /= sum;
    z.cdf[n - 1] = 1.0;
    z.guide.resize(GUIDE_SIZE + 1);
    size_t i = 0;
    for (size_t k = 0; k <= GUIDE_SIZE; k++) {
        double edge = (double)k / (double)GUIDE_SIZE;
        while (i < n - 1 && z.cdf[i] < edge)
            i++;
        z.guide[k] = (uint32_t)i;
    }
}

// The entry whose share of the cumulative weight holds u, 0 <= u < 1.
uint32_t draw_at(const zipf_table &z, double u)
{
    size_t k = (size_t)(u * (double)GUIDE_SIZE);
    size_t lo = z.guide[k], hi = z.guide[k + 1];
    while (lo < hi) {  // first index whose cumulative weight exceeds u
        size_t mid = (lo + hi) / 2;
        if (z.cdf[mid] <= u)
            lo = mid + 1;
        else
            hi = mid;
    }
    return (uint32_t)lo;
}

uint32_t draw(const zipf_table &z) { return draw_at(z, unit()); }

// ---------------------------------------------------------------- word stock

const char *const words[] = {
    "about", "archive", "art", "audio", "blog", "books", "cars", "catalog", "chess", "classic",
    "contact", "courses", "data", "demo", "docs", "download", "events", "faq", "files", "forum",
    "games", "garden", "gallery", "guide", "help", "history", "hobby", "images", "info", "jobs",
    "kitchen", "lab", "linux", "maps", "media", "members", "music", "news", "notes", "papers",
    "people", "photos", "press", "products", "projects", "radio", "recipes", "research", "reviews",
    "science", "search", "shop", "software", "sports", "staff", "stats", "support", "teaching",
    "tools", "travel", "tutorial", "video", "weather", "wiki", "work", "zone",
};

const char *const names[] = {
    "alice", "bob", "carol", "dave", "erin", "frank", "grace", "heidi", "ivan", "judy",
    "mallory", "oscar", "peggy", "trent", "victor", "walter", "anna", "jens", "pierre", "yuki",
};

// ---------------------------------------------------------------- URLs

enum url_kind { U_PAGE, U_IMAGE, U_STYLE, U_SCRIPT, U_DOC, U_ARCHIVE, U_TEXT, U_DIR, U_CGI };

struct url_entry {
    std::string path;  // a directory ends in "/"; an index page is added at write time
    uint8_t kind;
    uint32_t size;     // the full size of the file in bytes
};

std::vector<url_entry> urls;
zipf_table url_zipf;

// The form the analyzer counts: escapes decoded, query and index name cut.
std::string url_key(const std::string &path)
{
    std::string key;
    for (size_t i = 0; i < path.size(); i++) {
        if (path[i] == '%' && i + 2 < path.size()) {
            key += (char)std::strtol(path.substr(i + 1, 2).c_str(), nullptr, 16);
            i += 2;
        } else {
            key += path[i];
        }
    }
    return key;
}

uint32_t size_for(url_kind kind)
{
    switch (kind) {
    case U_PAGE:    return 1500 + below(40000);
    case U_IMAGE:   return 80 + below(below(2) ? 20000 : 300000);
    case U_STYLE:   return 800 + below(12000);
    case U_SCRIPT:  return 1000 + below(90000);
    case U_DOC:     return 40000 + below(3000000);
    case U_ARCHIVE: return 100000 + below(5000000);
    case U_TEXT:    return 100 + below(20000);
    case U_DIR:     return 2000 + below(25000);
    case U_CGI:     return 500 + below(15000);
    }
    return 0;
}

void append_dirs(std::string &path)
{
    if (chance(0.05)) {  // a user's home, sometimes escaped
        path += chance(0.3) ? "/%7E" : "/~";
        path += pick(names);
    }
    uint32_t depth = below(4);
    for (uint32_t d = 0; d < depth; d++) {
        path += '/';
        path += pick(words);
        if (chance(0.3))
            path += std::to_string(below(100));
    }
    path += '/';
}

void make_file_name(std::string &path, url_kind kind)
{
    static const char *const image_ext[] = {".gif", ".jpg", ".png"};
    static const char *const doc_ext[] = {".pdf", ".ps", ".doc"};
    static const char *const archive_ext[] = {".zip", ".tar.gz", ".tgz"};
    static const char *const cgi_name[] = {"search.cgi", "query.pl", "view.php", "list.asp", "show"};
    if (kind == U_CGI) {
        path += "cgi-bin/";
        path += pick(cgi_name);
        path += std::to_string(below(1000));
        return;
    }
    path += pick(words);
    if (chance(0.2)) {
        path += chance(0.5) ? "%20" : "_";
        path += pick(words);
    }
    path += std::to_string(below(5000));
    switch (kind) {
    case U_PAGE:    path += chance(0.8) ? ".html" : ".htm"; break;
    case U_IMAGE:   path += pick(image_ext); break;
    case U_STYLE:   path += ".css"; break;
    case U_SCRIPT:  path += ".js"; break;
    case U_DOC:     path += pick(doc_ext); break;
    case U_ARCHIVE: path += pick(archive_ext); break;
    case U_TEXT:    path += ".txt"; break;
    case U_DIR:
    case U_CGI:     break;
    }
}

url_kind draw_url_kind()
{
    static const struct { url_kind kind; int weight; } mix[] = {
        {U_PAGE, 38}, {U_IMAGE, 30}, {U_STYLE, 3}, {U_SCRIPT, 3}, {U_DOC, 5},
        {U_ARCHIVE, 3}, {U_TEXT, 2}, {U_DIR, 12}, {U_CGI, 4},
    };
    int r = (int)below(100);
    for (const auto &m : mix) {
        if (r < m.weight)
            return m.kind;
        r -= m.weight;
    }
    return U_PAGE;
}

void make_urls(size_t n)
{
    std::unordered_set<std::string> seen;
    const char *const fixed[] = {"/", "/robots.txt", "/favicon.ico"};  // the busiest, on top
    for (const char *f : fixed) {
        url_kind kind = f[1] == '\0' ? U_DIR : U_TEXT;
        urls.push_back({f, (uint8_t)kind, size_for(kind)});
        seen.insert(f);
    }
    while (urls.size() < n) {
        url_kind kind = draw_url_kind();
        std::string path;
        append_dirs(path);
        if (kind != U_DIR)
            make_file_name(path, kind);
        if (!seen.insert(url_key(path)).second)
            continue;
        urls.push_back({path, (uint8_t)kind, size_for(kind)});
    }
    make_zipf(url_zipf, urls.size(), 0.95);
}

// ---------------------------------------------------------------- hosts

const char *const tlds[] = {
    "com", "com", "com", "com", "com", "com", "net", "net", "net", "net", "org", "edu", "edu",
    "de", "de", "de", "co.uk", "ac.uk", "fr", "jp", "ac.jp", "nl", "it", "se", "ca", "com.au",
    "com.br", "ch", "at", "be", "dk", "fi", "no", "pl", "ru", "es", "pt", "cz", "hu", "kr",
    "tw", "cn", "in", "mx", "ar", "za", "co.nz", "il", "gr", "ie", "sg", "us", "mil", "gov",
    "is", "lu", "ee", "sk", "tr", "ro", "th", "my", "hk", "cl", "ua", "int",
};

const char *const isps[] = {
    "dialup", "pool", "dsl", "cable", "adsl", "dyn", "ppp", "broadband", "client", "cust",
};

std::vector<std::string> hosts;
zipf_table host_zipf;

// Random numbers for one formatted name, drawn in a fixed order: the order in
// which a call's arguments are evaluated differs between compilers.
struct draws {
    uint32_t v[12];
    uint32_t n(size_t i, uint32_t range) const { return v[i] % range; }
    template <size_t N> const char *word(size_t i, const char *const (&list)[N]) const
    {
        return list[v[i] % N];
    }
};

draws fresh_draws()
{
    draws d;
    for (uint32_t &x : d.v)
        x = (uint32_t)(next_u64() >> 32);
    return d;
}

std::string make_host()
{
    char buf[160];
    draws d = fresh_draws();
    uint32_t style = d.n(0, 100);
    if (style < 50) {  // a dotted numeric address
        snprintf(buf, sizeof buf, "%u.%u.%u.%u", 1 + d.n(1, 223), d.n(2, 256), d.n(3, 256),
                 1 + d.n(4, 254));
    } else if (style < 75) {
        snprintf(buf, sizeof buf, "%s%u-%u.%s.%s%u.%s", d.word(1, isps), d.n(2, 256), d.n(3, 256),
                 d.word(4, isps), d.word(5, words), d.n(6, 50), d.word(7, tlds));
    } else if (style < 85) {
        snprintf(buf, sizeof buf, "%s.%s.%s.edu", d.word(1, names), d.word(2, words), d.word(3, words));
    } else if (style < 95) {
        snprintf(buf, sizeof buf, "%s%u.%s.%s", d.n(1, 2) ? "proxy" : "www", d.n(2, 40),
                 d.word(3, words), d.word(4, tlds));
    } else if (style < 99) {
        snprintf(buf, sizeof buf, "crawl-%u-%u.%s.%s", d.n(1, 256), d.n(2, 256), d.word(3, words),
                 d.word(4, tlds));
    } else {  // some resolvers hand out capitals
        snprintf(buf, sizeof buf, "GW%u.%s.%s", d.n(1, 1000), d.word(2, words), d.n(3, 2) ? "COM" : "DE");
    }
    return buf;
}

void make_hosts(size_t n, double zipf_s)
{
    std::unordered_set<std::string> seen;
    while (hosts.size() < n) {
        std::string h = make_host();
        if (seen.insert(h).second)
            hosts.push_back(h);
    }
    make_zipf(host_zipf, hosts.size(), zipf_s);
}

// ---------------------------------------------------------------- referrers

const char *const site_root = "http://www.mill-site.example";

const char *const engines[] = {
    "http://www.search-one.example/search?q=", "https://www.search-one.example/search?q=",
    "http://search.findall.example/cgi-bin/query?mode=all&q=", "http://www.lookup.example.de/suche?w=",
    "https://seek.example.jp/search?p=", "http://www.webdir.example/find?s=",
    "http://search.portal.example.co.uk/web?query=", "https://www.hunt.example.fr/r?q=",
};

struct ref_site {
    std::string url;  // without query
    bool query;       // a query is added on each use
};

std::vector<ref_site> ref_sites;
zipf_table ref_zipf;

void make_ref_sites(size_t n)
{
    static const char *const schemes[] = {"http://", "http://", "http://", "https://"};
    std::unordered_set<std::string> seen;
    while (ref_sites.size() < n) {
        std::string u = pick(schemes);
        if (chance(0.05))
            u += "WWW.";  // capitals in scheme or host are folded by the analyzer; keep a few
        else
            u += "www.";
        u += pick(words);
        u += std::to_string(below(500));
        u += '.';
        u += pick(tlds);
        if (chance(0.7)) {
            u += '/';
            u += pick(words);
            u += chance(0.5) ? "/" : ".html";
        } else {
            u += '/';
        }
        if (seen.insert(u).second)
            ref_sites.push_back({u, chance(0.25)});
    }
    make_zipf(ref_zipf, ref_sites.size(), 1.0);
}

// ---------------------------------------------------------------- agents

std::vector<std::string> agents;
zipf_table agent_zipf;

std::string make_agent()
{
    static const char *const windows[] = {
        "Windows 95", "Windows 98", "Windows NT", "Windows NT 4.0", "Windows NT 5.0",
        "Windows NT 5.1", "Win98", "Win95", "Windows 3.1", "WinNT",
    };
    static const char *const unixes[] = {
        "X11; I; Linux 2.0.36 i686", "X11; U; Linux 2.2.12 i586", "X11; I; SunOS 5.6 sun4u",
        "X11; I; IRIX 6.5 IP32", "X11; U; FreeBSD 3.3-RELEASE i386", "Macintosh; I; PPC",
        "X11; I; HP-UX B.10.20 9000/785", "X11; U; AIX 4.3",
    };
    static const char *const langs[] = {"en", "de", "fr", "ja", "en-gb", "nl"};
    static const char *const robots[] = {
        "Scooter/3.2", "ArchitextSpider", "Slurp/2.0", "Crawler/1.%u (+http://crawl.example/bot.html)",
        "Lynx/2.8.%urel.1 libwww-FM/2.14", "Wget/1.%u.1", "fetch-tool/%u.0", "Java1.1.%u",
        "Teleport Pro/1.29", "WebCopier v%u.0", "checklinks/%u.2 libwww-perl/5.44",
    };
    char buf[600];
    draws d = fresh_draws();
    uint32_t style = d.n(0, 100);
    if (style < 40) {
        snprintf(buf, sizeof buf, "Mozilla/%u.0 (compatible; MSIE %u.%u%s; %s%s)", 2 + d.n(1, 3),
                 3 + d.n(2, 4), d.n(3, 2) ? 0 : 1 + d.n(4, 5), d.n(5, 3) ? "" : "b",
                 d.word(6, windows), d.n(7, 4) ? "" : "; DigExt");
    } else if (style < 70) {
        snprintf(buf, sizeof buf, "Mozilla/%u.%u%u [%s] (%s)", 3 + d.n(1, 2), d.n(2, 8), d.n(3, 10),
                 d.word(4, langs), d.n(5, 2) ? d.word(6, unixes) : d.word(6, windows));
    } else if (style < 85) {
        snprintf(buf, sizeof buf,
                 "Mozilla/5.0 (%s; Win64; x64) AppleWebKit/537.%u (KHTML, like Gecko) "
                 "Chrome/%u.0.%u.%u Safari/537.%u",
                 d.word(1, windows), d.n(2, 40), 60 + d.n(3, 60), 3000 + d.n(4, 2000), d.n(5, 200),
                 d.n(6, 40));
    } else if (style < 95) {
        snprintf(buf, sizeof buf, d.word(1, robots), d.n(2, 10));
    } else {  // long agent strings with plug-in lists
        int n = snprintf(buf, sizeof buf, "Mozilla/4.0 (compatible; MSIE 5.%u; %s", d.n(1, 6),
                         d.word(2, windows));
        uint32_t extras = 6 + d.n(3, 12);
        for (uint32_t i = 0; i < extras && n > 0 && (size_t)n < sizeof buf - 60; i++) {
            draws e = fresh_draws();
            n += snprintf(buf + n, sizeof buf - (size_t)n, "; .NET CLR %u.%u.%u; %s %u.%u",
                          1 + e.n(0, 3), e.n(1, 10), 4000 + e.n(2, 1000), e.word(3, words),
                          e.n(4, 10), e.n(5, 10));
        }
        if (n > 0 && (size_t)n < sizeof buf - 2)
            snprintf(buf + n, sizeof buf - (size_t)n, ")");
    }
    return buf;
}

void make_agents(size_t n)
{
    std::unordered_set<std::string> seen;
    while (agents.size() < n) {
        std::string a = make_agent();
        if (seen.insert(a).second)
            agents.push_back(a);
    }
    make_zipf(agent_zipf, agents.size(), 1.1);
}

// ---------------------------------------------------------------- output

enum { OUT_CAP = 1 << 20, LINE_MAX_EST = 8192 };

char out_buf[OUT_CAP];
size_t out_len;

void flush_out()
{
    if (out_len != 0 && fwrite(out_buf, 1, out_len, stdout) != out_len) {
        perror("gen_log: write");
        exit(1);
    }
    out_len = 0;
}

inline void put_mem(const char *s, size_t n)
{
    memcpy(out_buf + out_len, s, n);
    out_len += n;
}

inline void put_str(const std::string &s) { put_mem(s.data(), s.size()); }
inline void put_cstr(const char *s) { put_mem(s, strlen(s)); }
inline void put_ch(char c) { out_buf[out_len++] = c; }

inline void put_uint(uint64_t v)
{
    char tmp[24];
    size_t n = 0;
    do {
        tmp[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n != 0)
        put_ch(tmp[--n]);
}

inline void put_2(unsigned v)
{
    put_ch((char)('0' + v / 10));
    put_ch((char)('0' + v % 10));
}

// ---------------------------------------------------------------- dates

const char *const month_abbr[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct civil { int year; unsigned month, day; };  // month 1..12

civil civil_from_days(int64_t z)  // days since 1970-01-01
{
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = (unsigned)(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = (int64_t)yoe + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    unsigned d = doy - (153 * mp + 2) / 5 + 1;
    unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {(int)(y + (m <= 2)), m, d};
}

const int64_t START = 1704067200;        // 2024-01-01 00:00:00, local time of the log
const int64_t SPAN = 152LL * 86400;      // January to May 2024
const double DAY_SWING = 0.6;            // rate is 1 +- 0.6 over a day, highest at 15:00

// ---------------------------------------------------------------- distinct counts

struct month_count {
    int year;
    unsigned month;
    uint64_t lines, hosts, urls, refs, agents;
};

std::vector<month_count> months;
std::vector<uint16_t> host_seen, url_seen, ref_seen, agent_seen;  // month number + 1 of last use

inline void seen_in_month(std::vector<uint16_t> &seen, uint32_t id, uint64_t &count)
{
    uint16_t stamp = (uint16_t)months.size();
    if (seen[id] != stamp) {
        seen[id] = stamp;
        count++;
    }
}

// ---------------------------------------------------------------- one line

struct line_parts {
    uint32_t host, url, agent;
    int64_t when;
    int64_t referrer;  // REF_DRAWN, REF_NONE or a page number, see put_referrer
};

unsigned draw_status(const url_entry &u)
{
    uint32_t r = below(10000);
    if (r < 8500) return 200;
    if (r < 9100) return 304;
    if (r < 9450) return 404;
    if (r < 9630) return 301;
    if (r < 9720) return 302;
    if (r < 9820) return u.kind == U_CGI || u.kind == U_DIR ? 200 : 206;
    if (r < 9870) return 500;
    if (r < 9920) return 403;
    if (r < 9950) return 401;
    if (r < 9970) return 400;
    if (r < 9980) return 416;
    if (r < 9990) return 503;
    if (r < 9995) return 501;
    return 100;
}

void put_size(unsigned status, const url_entry &u, bool head)
{
    switch (status) {
    case 200: if (head) put_ch('0'); else if (chance(0.001)) put_ch('-'); else put_uint(u.size); return;
    case 206: put_uint(1 + below(u.size)); return;
    case 304: case 100: put_ch('-'); return;
    case 301: case 302: put_uint(180 + below(80)); return;
    case 500: case 503: if (chance(0.3)) put_ch('-'); else put_uint(500 + below(120)); return;
    default: put_uint(180 + below(240)); return;
    }
}

void put_date(int64_t t)
{
    static int64_t day_cached = -1;
    static char day_text[16];
    int64_t day = t / 86400;
    if (day != day_cached) {
        civil c = civil_from_days(day);
        snprintf(day_text, sizeof day_text, "%02u/%s/%04d:", c.day, month_abbr[c.month - 1], c.year);
        day_cached = day;
    }
    unsigned sec = (unsigned)(t % 86400);
    put_ch('[');
    put_cstr(day_text);
    put_2(sec / 3600);
    put_ch(':');
    put_2(sec / 60 % 60);
    put_ch(':');
    put_2(sec % 60);
    put_cstr(" +0100]");
}

void put_query()
{
    put_ch('?');
    put_cstr(pick(words));
    put_ch('=');
    put_uint(below(1000));
    if (chance(0.3)) {
        put_cstr("&page=");
        put_uint(below(20));
    }
}

// The referrer of a line: drawn at random, none, or a page of the site.
const int64_t REF_DRAWN = -2, REF_NONE = -1;

// Writes the referrer field with its quotes and returns its distinct id.
// from is REF_DRAWN, REF_NONE or the number of the site's page that linked.
uint32_t put_referrer(int64_t from)
{
    put_ch('"');
    uint32_t id;
    double r = from == REF_DRAWN ? unit() : 0;
    if (from == REF_DRAWN && r >= 0.40 && r < 0.65)
        from = draw(url_zipf);
    if (from >= 0) {  // a page of the same site
        put_cstr(site_root);
        put_str(urls[(size_t)from].path);
        id = 1 + (uint32_t)from;
    } else if (r < 0.40) {
        put_ch('-');
        id = 0;
    } else if (r < 0.88) {
        uint32_t s = draw(ref_zipf);
        put_str(ref_sites[s].url);
        if (ref_sites[s].query)
            put_query();
        id = 1 + (uint32_t)urls.size() + s;
    } else {  // a search engine, words joined by '+'
        uint32_t e = below(sizeof engines / sizeof engines[0]);
        put_cstr(engines[e]);
        uint32_t n = 1 + below(4);
        for (uint32_t i = 0; i < n; i++) {
            if (i != 0)
                put_ch('+');
            put_cstr(pick(words));
        }
        id = 1 + (uint32_t)(urls.size() + ref_sites.size()) + e;
    }
    put_ch('"');
    return id;
}

void put_request(const url_entry &u, bool &head)
{
    uint32_t m = below(100);
    head = m < 2;
    const char *method = head ? "HEAD" : (u.kind == U_CGI && m < 40) ? "POST" : "GET";
    put_ch('"');
    put_cstr(method);
    put_ch(' ');
    put_str(u.path);
    if (u.kind == U_DIR && chance(0.4))
        put_cstr("index.html");
    else if (u.kind == U_CGI && (method[0] == 'G' || method[0] == 'H'))
        put_query();
    put_cstr(chance(0.3) ? " HTTP/1.0\"" : " HTTP/1.1\"");
}

void put_good_line(const line_parts &p, month_count &mc)
{
    const url_entry &u = urls[p.url];
    put_str(hosts[p.host]);
    put_cstr(chance(0.02) ? " - webuser " : " - - ");
    put_date(p.when);
    put_ch(' ');
    bool head = false;
    put_request(u, head);
    unsigned status = draw_status(u);
    put_ch(' ');
    put_uint(status);
    put_ch(' ');
    put_size(status, u, head);
    put_ch(' ');
    uint32_t ref = put_referrer(p.referrer);
    put_ch(' ');
    put_ch('"');
    put_str(agents[p.agent]);
    put_ch('"');
    put_ch('\n');

    mc.lines++;
    seen_in_month(host_seen, p.host, mc.hosts);
    seen_in_month(url_seen, p.url, mc.urls);
    seen_in_month(ref_seen, ref, mc.refs);
    seen_in_month(agent_seen, p.agent, mc.agents);
}

// A line the parser must reject or cut. Some start as a good line.
void put_bad_line(const line_parts &p)
{
    uint32_t kind = below(100);
    size_t start = out_len;
    if (kind < 15) {  // empty line
        put_ch('\n');
    } else if (kind < 35) {  // garbage, with the odd control or high byte
        uint32_t n = 10 + below(200);
        for (uint32_t i = 0; i < n; i++) {
            uint32_t r = below(100);
            put_ch(r < 3 ? (char)(1 + below(31)) : r < 6 ? (char)(128 + below(128)) : (char)(32 + below(95)));
        }
        for (size_t i = start; i < out_len; i++)
            if (out_buf[i] == '\n')
                out_buf[i] = ' ';
        put_ch('\n');
    } else if (kind < 60) {  // a lost quote: the request runs into the status
        put_str(hosts[p.host]);
        put_cstr(" - - ");
        put_date(p.when);
        put_cstr(" \"GET ");
        put_str(urls[p.url].path);
        put_cstr(" HTTP/1.0 200 ");
        put_uint(urls[p.url].size);
        put_cstr(" \"-\" \"");
        put_str(agents[p.agent]);
        put_cstr("\"\n");
    } else if (kind < 75) {  // cut off in the middle
        put_str(hosts[p.host]);
        put_cstr(" - - ");
        put_date(p.when);
        out_len = start + 1 + below((uint32_t)(out_len - start));
        put_ch('\n');
    } else if (kind < 88) {  // a date that cannot be
        static const char *const dates[] = {
            "[32/Jan/2024:10:00:00 +0100]", "[12/Foo/2024:10:00:00 +0100]", "[12/Feb/2024:25:61:00 +0100]",
            "[garbage]", "12/Mar/2024:10:00:00", "[]",
        };
        put_str(hosts[p.host]);
        put_cstr(" - - ");
        put_cstr(pick(dates));
        put_cstr(" \"GET / HTTP/1.0\" 200 100 \"-\" \"-\"\n");
    } else {  // an oversized request, as worms send them
        put_str(hosts[p.host]);
        put_cstr(" - - ");
        put_date(p.when);
        put_cstr(" \"GET /default.ida?");
        uint32_t n = 5000 + below(400);
        memset(out_buf + out_len, 'N', n);
        out_len += n;
        put_cstr("%u9090%u6858 HTTP/1.0\" 400 - \"-\" \"-\"\n");
    }
}

// ---------------------------------------------------------------- visits

// Lines come from visits, as in a real server's log: a visit is one host
// with one agent, and fetches one or more pages. A browser fetches each
// page's embedded images, style sheets and scripts right after it, with the
// page as referrer, and its next page names the one before as referrer; a
// robot fetches pages alone. Several visits are under way at once, so their
// page views interleave, and now and then a stray hit falls between a page
// and its files. Without --visits every line's host, URL, agent and
// referrer are drawn afresh, so the log has no runs at all.

struct visit {
    uint32_t host, agent;
    uint32_t pages_left;
    int64_t last_page;  // REF_NONE before the first page
    bool robot;
};

struct page_view {
    uint32_t host, agent, page;
    uint32_t files_left, next_file;
};

enum { MAX_VISITS = 48 };
const size_t HOSTS_VISITS = 250000;
const double HOSTS_VISITS_ZIPF = 0.5;

std::vector<visit> visits;
page_view view;  // the page whose embedded files are being fetched
std::vector<uint32_t> embedded;  // URL numbers of images, style sheets, scripts
zipf_table embedded_zipf;

void make_embedded()
{
    for (uint32_t i = 0; i < urls.size(); i++) {
        uint8_t k = urls[i].kind;
        if (k == U_IMAGE || k == U_STYLE || k == U_SCRIPT)
            embedded.push_back(i);
    }
    make_zipf(embedded_zipf, embedded.size(), 0.9);
}

// A page embeds the same files on every fetch: how many and which follow
// from its number alone.
uint32_t files_of(uint32_t page)
{
    uint8_t k = urls[page].kind;
    if (k != U_PAGE && k != U_DIR)
        return 0;
    return (uint32_t)(mix64(page * 2 + 1) % 7);
}

uint32_t embedded_file(uint32_t page, uint32_t n)
{
    uint64_t z = mix64(((uint64_t)page << 8 | n) ^ 0x5DEECE66DULL);
    return embedded[draw_at(embedded_zipf, unit_of(z))];
}

visit new_visit()
{
    visit v;
    v.host = draw(host_zipf);
    v.agent = draw(agent_zipf);
    v.robot = chance(0.3);
    v.pages_left = 1;
    while (v.pages_left < 30 && chance(0.45))
        v.pages_left++;
    v.last_page = REF_NONE;
    return v;
}

// The next line's host, URL, agent and referrer.
void next_from_visits(line_parts &p)
{
    if (view.files_left != 0) {
        if (chance(0.9)) {  // the next file of the page
            p.host = view.host;
            p.agent = view.agent;
            p.url = embedded_file(view.page, view.next_file++);
            p.referrer = view.page;
            view.files_left--;
            return;
        }
        p.host = draw(host_zipf);  // a stray hit of somebody else
        p.url = draw(url_zipf);
        p.agent = draw(agent_zipf);
        p.referrer = REF_DRAWN;
        return;
    }
    size_t i;
    if (!visits.empty() && chance(0.5)) {
        i = below((uint32_t)visits.size());
    } else {
        if (visits.size() == MAX_VISITS) {  // the oldest comes to an end
            visits.erase(visits.begin());
        }
        visits.push_back(new_visit());
        i = visits.size() - 1;
    }
    visit &v = visits[i];
    p.host = v.host;
    p.agent = v.agent;
    p.url = draw(url_zipf);
    if (v.last_page != REF_NONE)
        p.referrer = v.robot ? REF_NONE : v.last_page;
    else
        p.referrer = v.robot && chance(0.8) ? REF_NONE : REF_DRAWN;
    v.last_page = p.url;
    view = {v.host, v.agent, p.url, v.robot ? 0 : files_of(p.url), 0};
    if (--v.pages_left == 0)
        visits.erase(visits.begin() + (std::ptrdiff_t)i);
}

void print_counts()
{
    month_count total = {0, 0, 0, 0, 0, 0, 0};
    for (const month_count &m : months) {
        fprintf(stderr, "month %04d-%02u lines %llu hosts %llu urls %llu refs %llu agents %llu\n",
                m.year, m.month, (unsigned long long)m.lines, (unsigned long long)m.hosts,
                (unsigned long long)m.urls, (unsigned long long)m.refs, (unsigned long long)m.agents);
        total.lines += m.lines;
    }
    uint64_t h = 0, u = 0, r = 0, a = 0;
    for (uint16_t s : host_seen) h += s != 0;
    for (uint16_t s : url_seen) u += s != 0;
    for (uint16_t s : ref_seen) r += s != 0;
    for (uint16_t s : agent_seen) a += s != 0;
    fprintf(stderr, "total lines %llu hosts %llu urls %llu refs %llu agents %llu\n",
            (unsigned long long)total.lines, (unsigned long long)h, (unsigned long long)u,
            (unsigned long long)r, (unsigned long long)a);
}

}  // namespace

int main(int argc, char **argv)
{
    bool by_visits = argc == 4 && strcmp(argv[1], "--visits") == 0;
    if (by_visits) {
        argv++;
        argc--;
    }
    if (argc != 3) {
        fprintf(stderr, "usage: gen_log [--visits] SEED LINES > file\n");
        return 2;
    }
    char *end = nullptr;
    uint64_t seed = strtoull(argv[1], &end, 10);
    if (*argv[1] == '\0' || *end != '\0') {
        fprintf(stderr, "gen_log: bad seed '%s'\n", argv[1]);
        return 2;
    }
    uint64_t lines = strtoull(argv[2], &end, 10);
    if (*argv[2] == '\0' || *end != '\0') {
        fprintf(stderr, "gen_log: bad line count '%s'\n", argv[2]);
        return 2;
    }

    rng_state = seed;
    make_urls(50000);
    // A visit draws its host once for all its lines: visits take more
    // hosts, drawn more evenly, so that a month sees about as many distinct
    // hosts as with a fresh host on every line.
    if (by_visits)
        make_hosts(HOSTS_VISITS, HOSTS_VISITS_ZIPF);
    else
        make_hosts(200000, 0.85);
    make_ref_sites(3000);
    make_agents(300);
    if (by_visits)
        make_embedded();
    host_seen.assign(hosts.size(), 0);
    url_seen.assign(urls.size(), 0);
    ref_seen.assign(1 + urls.size() + ref_sites.size() + sizeof engines / sizeof engines[0], 0);
    agent_seen.assign(agents.size(), 0);

    // Mean gap between lines at rate 1; the rate averages 1 over a day, so the
    // lines fill SPAN.
    double gap = lines != 0 ? (double)SPAN / (double)lines : 1;
    double t = 0;
    int64_t month_day_end = -1;
    for (uint64_t i = 0; i < lines; i++) {
        double hour = std::fmod(t, 86400.0) / 3600.0;
        double rate = 1 + DAY_SWING * std::sin((hour - 9) * (M_PI / 12));
        t += -std::log(1 - unit()) * gap / rate;
        int64_t when = START + (int64_t)t;
        if (when >= START + SPAN)
            when = START + SPAN - 1;  // the last few lines stay in the last month
        if (when / 86400 >= month_day_end) {  // a new calendar month
            civil c = civil_from_days(when / 86400);
            months.push_back({c.year, c.month, 0, 0, 0, 0, 0});
            civil next = c.month == 12 ? civil{c.year + 1, 1, 1} : civil{c.year, c.month + 1, 1};
            int64_t day = when / 86400;
            while (civil_from_days(day).month != next.month)
                day++;
            month_day_end = day;
        }
        line_parts p;
        if (by_visits) {
            p.when = when;
            next_from_visits(p);
        } else {
            p = {draw(host_zipf), draw(url_zipf), draw(agent_zipf), when, REF_DRAWN};
        }
        if (below(1000) == 0)
            put_bad_line(p);
        else
            put_good_line(p, months.back());
        if (out_len > OUT_CAP - LINE_MAX_EST)
            flush_out();
    }
    flush_out();
    if (fflush(stdout) != 0) {
        perror("gen_log: write");
        return 1;
    }
    print_counts();
    return 0;
}
