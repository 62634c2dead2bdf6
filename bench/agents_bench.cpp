// bench/agents_bench.cpp -- what naming the user agents of a log costs.
// Built with the Release build and -DSTATMILL_BENCH=ON:
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSTATMILL_BENCH=ON
//   cmake --build build-bench --target agents_bench
//   build-bench/bench/agents_bench LOG [RULES]
// Reads the agent (the last quoted field) of every line of LOG, loads the
// rules (uap-core's by default) and names each distinct agent, three times
// over, printing the lines, the distinct agents, the time to load the rules,
// and the best mean and the slowest time of one naming. The program names
// each distinct agent once a run, so distinct agents times the mean is what
// the browser, system and robot tables add for the naming.
#include <chrono>
#include <cstdio>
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

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: agents_bench LOG [RULES]\n");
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
    double best = 1e300, slowest = 0;
    for (int round = 0; round < 3; round++) {
        double start = now_us();
        for (const std::string &a : agents) {
            double s = now_us();
            classify_agent(a.data(), a.size(), &c);
            double t = now_us() - s;
            if (t > slowest)
                slowest = t;
        }
        double mean = (now_us() - start) / (double)agents.size();
        if (mean < best)
            best = mean;
    }
    printf("%lu lines, %zu distinct agents; rules loaded in %.1f ms; "
           "one naming %.1f us on average, %.1f us at most\n",
           lines, agents.size(), load / 1000.0, best, slowest);
    free_agent_rules();
    return 0;
}
