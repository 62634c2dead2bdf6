// bench/agents_bench.cpp -- what naming the user agents of a log costs.
// Built with the Release build and -DSTATMILL_BENCH=ON:
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSTATMILL_BENCH=ON
//   cmake --build build-bench --target agents_bench
//   build-bench/bench/agents_bench LOG [RULES]
//   build-bench/bench/agents_bench --make real|crafted|against N [SEED] > LOG
// Reads the agent (the last quoted field) of every line of LOG, loads the
// rules (uap-core's by default) and names each distinct agent, three times
// over, printing the lines, the distinct agents, the time to load the rules,
// the best mean of one naming and the slowest agent's time (its best of the
// three, so that a moment the machine was busy elsewhere does not count). The program names each distinct agent once a run, so distinct
// agents times the mean is what the browser, system and robot tables add for
// the naming.
//
// --make writes a log of N lines with N distinct agents, seeded: "real"
// agents as browsers, phones and robots of today send them, with versions,
// builds and device models drawn so that none repeats; "crafted" agents of
// up to 4,000 characters made of the words the rules look for, in orders and
// repeats meant to make many rules try and fail; "against" agents of 4,000
// characters built against single rules that are slow to fail.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "agents/agents.h"

static double now_us()
{
    return (double)std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count() / 1000.0;
}

// The text of the line's last quoted field, without its quotes.
static std::string last_quoted(const char *line, size_t len)
{
    while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r'))
        len--;
    if (len < 2 || line[len - 1] != '"')
        return "";
    size_t end = len - 1, start = end;
    while (start > 0 && line[start - 1] != '"')
        start--;
    return start > 0 ? std::string(line + start, end - start) : "";
}

// ---------------------------------------------------------------- --make

static uint64_t rng_state;

static uint32_t below(uint32_t n)  // splitmix64, uniform in [0, n)
{
    uint64_t z = (rng_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return (uint32_t)(((z >> 32) * (uint64_t)n) >> 32);
}

static const char *pick(const char *const *words, size_t n) { return words[below((uint32_t)n)]; }
#define PICK(words) pick(words, sizeof words / sizeof *words)

static std::string real_agent()
{
    static const char *const windows[] = {"Windows NT 10.0; Win64; x64", "Windows NT 6.1; Win64; x64",
                                          "Windows NT 6.3; WOW64", "Windows NT 10.0"};
    static const char *const phones[] = {"SM-G%03uF", "SM-A%03uU", "Pixel %u", "Redmi Note %u",
                                         "moto g(%u)", "CPH%04u", "M%04uJ", "VOG-L%02u",
                                         "LM-Q%03u", "Nokia %u.%u"};
    static const char *const bots[] = {
        "Mozilla/5.0 (compatible; Googlebot/2.%u; +http://www.google.com/bot.html)",
        "Mozilla/5.0 (compatible; bingbot/2.%u; +http://www.bing.com/bingbot.htm)",
        "Mozilla/5.0 (compatible; YandexBot/3.%u; +http://yandex.com/bots)",
        "Mozilla/5.0 (compatible; AhrefsBot/7.%u; +http://ahrefs.com/robot/)",
        "curl/7.%u.0", "python-requests/2.%u.1", "Wget/1.%u.1 (linux-gnu)",
        "Mozilla/5.0 (compatible; SemrushBot/7~bl; +http://www.semrush.com/bot.html) %u",
    };
    char buf[512], dev[64];
    unsigned chrome = 60 + below(60), build = 3000 + below(3000), patch = below(250);
    switch (below(10)) {
    case 0:
    case 1:
        snprintf(buf, sizeof buf,
                 "Mozilla/5.0 (%s) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/%u.0.%u.%u "
                 "Safari/537.36",
                 PICK(windows), chrome, build, patch);
        break;
    case 2:
        snprintf(buf, sizeof buf,
                 "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_%u_%u) AppleWebKit/537.36 (KHTML, "
                 "like Gecko) Chrome/%u.0.%u.%u Safari/537.36",
                 11 + below(5), below(8), chrome, build, patch);
        break;
    case 3: {
        unsigned rv = 50 + below(70);
        if (below(2))
            snprintf(buf, sizeof buf, "Mozilla/5.0 (%s; rv:%u.0) Gecko/2010%04u Firefox/%u.0",
                     PICK(windows), rv, below(10000), rv);
        else
            snprintf(buf, sizeof buf,
                     "Mozilla/5.0 (X11; Ubuntu; Linux x86_64; rv:%u.%u) Gecko/20100101 "
                     "Firefox/%u.%u",
                     rv, below(10), rv, below(10));
        break;
    }
    case 4:
        snprintf(buf, sizeof buf,
                 "Mozilla/5.0 (iPhone; CPU iPhone OS %u_%u like Mac OS X) AppleWebKit/605.1.%u "
                 "(KHTML, like Gecko) Version/%u.%u Mobile/15E%u Safari/604.1",
                 11 + below(6), below(7), below(20), 11 + below(6), below(4), below(1000));
        break;
    case 5:
    case 6:
        snprintf(dev, sizeof dev, PICK(phones), below(1000), below(10));
        snprintf(buf, sizeof buf,
                 "Mozilla/5.0 (Linux; Android %u; %s) AppleWebKit/537.36 (KHTML, like Gecko) "
                 "Chrome/%u.0.%u.%u Mobile Safari/537.36",
                 7 + below(7), dev, chrome, build, patch);
        break;
    case 7:
        snprintf(buf, sizeof buf,
                 "Mozilla/5.0 (%s) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/%u.0.%u.%u "
                 "Safari/537.36 Edg/%u.0.%u.%u",
                 PICK(windows), chrome, build, patch, chrome, build, below(200));
        break;
    case 8:
        snprintf(buf, sizeof buf,
                 "Mozilla/4.0 (compatible; MSIE %u.0; Windows NT %u.%u; Trident/%u.0; .NET CLR "
                 "2.0.%u; .NET CLR 3.5.%u)",
                 6 + below(5), 5 + below(2), below(3), 4 + below(4), 50000 + below(9999),
                 30000 + below(9999));
        break;
    default:
        snprintf(buf, sizeof buf, PICK(bots), below(100000));
        break;
    }
    return buf;
}

// Words the rules look for, taken apart from what would make them match:
// no version after a name, no "Build" after a model.
static std::string crafted_agent()
{
    static const char *const words[] = {
        "Mozilla/", "AppleWebKit/", "Chrome/", "Safari/", "Firefox/", "Android", "Linux; ",
        "; ", ";  ", "Build", "Mobile", "Version/", "CPU OS ", "like Mac OS X", "Windows NT ",
        "(KHTML, like Gecko)", "MSIE ", "Opera", "bot", "spider", "crawler", "SM-", "iPhone",
        "Nokia", "HTC", "; U; ", "Edg/", "OPR/", "Trident/", "rv:", "/", "(", ")", "_", " ",
    };
    std::string a;
    size_t len = 500 + below(3500);
    while (a.size() < len)
        a += PICK(words);
    a.resize(len);
    return a;
}

// 4,000 characters of one piece again and again, each piece what a rule
// that backtracks or searches every place is after (n of them in turn).
static std::string against_agent(unsigned long i)
{
    static const char *const pieces[] = {"spider ", "MSIE Xbox", "Mozilla/5.0 Android GSA/",
                                         "; Build/", "crawl", "bot/1.0 "};
    const char *p = pieces[i % (sizeof pieces / sizeof *pieces)];
    std::string a;
    while (a.size() < 4000)
        a += p;
    a.resize(4000 - i / (sizeof pieces / sizeof *pieces));  // distinct
    return a;
}

static int make_log(const char *kind, unsigned long n, uint64_t seed)
{
    rng_state = seed;
    int real = strcmp(kind, "real") == 0, against = strcmp(kind, "against") == 0;
    if (!real && !against && strcmp(kind, "crafted") != 0) {
        fprintf(stderr, "agents_bench: --make real, crafted or against, not %s\n", kind);
        return 2;
    }
    std::set<std::string> seen;
    for (unsigned long i = 0; i < n;) {
        std::string a = real ? real_agent() : against ? against_agent(i) : crafted_agent();
        if (!seen.insert(a).second)
            continue;
        // one line a second from 1 January on: January holds 2,678,400
        printf("10.%lu.%lu.%lu - - [%02lu/Jan/2024:%02lu:%02lu:%02lu +0000] \"GET /p%lu "
               "HTTP/1.1\" 200 %lu \"-\" \"%s\"\n",
               (i >> 16) & 255, (i >> 8) & 255, i & 255, 1 + i / 86400 % 31, i / 3600 % 24,
               i / 60 % 60, i % 60, i % 1000, 100 + i % 5000, a.c_str());
        i++;
    }
    return 0;
}

int main(int argc, char **argv)
{
    if (argc >= 4 && strcmp(argv[1], "--make") == 0)
        return make_log(argv[2], strtoul(argv[3], nullptr, 10),
                        argc > 4 ? strtoull(argv[4], nullptr, 10) : 1);
    if (argc < 2) {
        fprintf(stderr, "usage: agents_bench LOG [RULES]\n"
                        "       agents_bench --make real|crafted|against N [SEED] > LOG\n");
        return 2;
    }
    FILE *fp = fopen(argv[1], "r");
    if (fp == nullptr) {
        perror(argv[1]);
        return 1;
    }
    std::set<std::string> seen;
    static char line[1 << 16];
    unsigned long lines = 0;
    while (fgets(line, sizeof line, fp) != nullptr) {
        lines++;
        seen.insert(last_quoted(line, strlen(line)));
    }
    fclose(fp);
    std::vector<std::string> agents(seen.begin(), seen.end());

    unsigned long bad;
    double t0 = now_us();
    if (load_agent_rules(argc > 2 ? argv[2] : agent_rules_default, &bad) != RULES_OK) {
        fprintf(stderr, "the rules do not load (line %lu)\n", bad);
        return 1;
    }
    double load = now_us() - t0;
    static agent_class c;
    double best = 1e300;
    std::vector<double> fastest(agents.size(), 1e300);  // each agent's best of the rounds
    for (int round = 0; round < 3; round++) {
        double start = now_us();
        for (size_t i = 0; i < agents.size(); i++) {
            const std::string &a = agents[i];
            double s = now_us();
            classify_agent(a.data(), a.size(), &c);
            double t = now_us() - s;
            if (t < fastest[i])
                fastest[i] = t;
        }
        double mean = (now_us() - start) / (double)agents.size();
        if (mean < best)
            best = mean;
    }
    size_t slowest_at = 0;
    for (size_t i = 0; i < agents.size(); i++)
        if (fastest[i] > fastest[slowest_at])
            slowest_at = i;
    printf("%lu lines, %zu distinct agents; rules loaded in %.1f ms; one naming %.1f us on "
           "average, %.1f us for the slowest agent (best of three, %zu characters)\n",
           lines, agents.size(), load / 1000.0, best, fastest[slowest_at],
           agents[slowest_at].size());
    free_agent_rules();
    return 0;
}
