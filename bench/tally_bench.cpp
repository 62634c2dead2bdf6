// bench/tally_bench.cpp -- timing of the record path of the site table.
// Built with the Release build and -DSTATMILL_BENCH=ON:
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSTATMILL_BENCH=ON
//   cmake --build build-bench --target tally_bench
// Fills sm_htab with 200,000 host names, then times hits on existing
// entries in random order (the worst case for the caches), through put_hnode
// and, for comparison, the plain chain search; then a skewed mix and a hot
// set of 1,000 hosts, which shows the cost without cache misses.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/settings.h"
#include "tally/counters.h"
#include "tally/hashtab.h"
#include "tally/nlist.h"

// The node a plain search of the chain finds: what the index saves.
static hnode *chain_search(const char *name)
{
    for (hnode *n = sm_htab.bucket[hash(name)]; n != nullptr; n = n->next)
        if (strcmp(n->string, name) == 0 && n->flag != NODE_GROUP)
            return n;
    return nullptr;
}

static double now_ns()
{
    return (double)std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

int main()
{
    const int HOSTS = 200000, LOOKUPS = 10000000;
    reset_settings();
    reset_lists();
    clear_month();
    std::vector<std::string> names;
    char buf[64];
    for (int i = 0; i < HOSTS; i++) {
        if (i % 2)
            snprintf(buf, sizeof buf, "%d.%d.%d.%d", 10 + i % 200, (i / 7) % 256, (i / 13) % 256, i % 251);
        else
            snprintf(buf, sizeof buf, "dial-%d.pool%d.example-isp.net", i, i % 97);
        names.emplace_back(buf);
    }
    double t0 = now_ns();
    for (const auto &n : names)
        put_hnode(n.c_str(), NODE_NORMAL, 1, 0, 100, &t_site, &sm_htab);
    double t1 = now_ns();
    std::printf("distinct sites %u, insert %.1f ns/name\n", t_site, (t1 - t0) / HOSTS);

    std::mt19937 rng(7);
    std::vector<unsigned> order(LOOKUPS);
    for (auto &o : order)
        o = (unsigned)(rng() % HOSTS);

    // What reading the names alone costs in this order (the benchmark's share).
    unsigned long sum = 0;
    t0 = now_ns();
    for (unsigned o : order)
        sum += strlen(names[o].c_str());
    t1 = now_ns();
    std::printf("names alone:       %.1f ns/name (%lu)\n", (t1 - t0) / LOOKUPS, sum);

    t0 = now_ns();
    for (unsigned o : order)
        put_hnode(names[o].c_str(), NODE_NORMAL, 1, 0, 100, &t_site, &sm_htab);
    t1 = now_ns();
    std::printf("put_hnode hit:     %.1f ns/lookup\n", (t1 - t0) / LOOKUPS);

    // A log's hosts are far from uniform: most hits come from few hosts.
    std::vector<unsigned> skewed(LOOKUPS);
    for (auto &o : skewed) {
        double u = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
        o = (unsigned)((double)HOSTS * u * u * u * u) % HOSTS;
    }
    t0 = now_ns();
    for (unsigned o : skewed)
        put_hnode(names[o].c_str(), NODE_NORMAL, 1, 0, 100, &t_site, &sm_htab);
    t1 = now_ns();
    std::printf("skewed hits:       %.1f ns/lookup\n", (t1 - t0) / LOOKUPS);

    // 1,000 hot hosts inside the full table: the cost without cache misses.
    t0 = now_ns();
    for (unsigned o : order) {
        unsigned h = o % 1000;
        put_hnode(names[h].c_str(), NODE_NORMAL, 1, 0, 100, &t_site, &sm_htab);
    }
    t1 = now_ns();
    std::printf("hot set hits:      %.1f ns/lookup\n", (t1 - t0) / LOOKUPS);

    unsigned long found = 0;
    t0 = now_ns();
    for (int i = 0; i < LOOKUPS / 10; i++)
        found += chain_search(names[order[(size_t)i]].c_str()) != nullptr;
    t1 = now_ns();
    std::printf("chain search:      %.1f ns/lookup (%lu found)\n", (t1 - t0) / (LOOKUPS / 10), found);
    std::printf("distinct sites %u\n", t_site);
    return 0;
}
