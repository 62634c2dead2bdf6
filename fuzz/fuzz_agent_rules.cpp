// fuzz/fuzz_agent_rules.cpp -- arbitrary bytes as the agent rules file.
// The file goes through load_agent_rules; when it loads, a few agent texts
// (one of them the input itself, and the input again behind 300 other
// characters, so that the windows of a long agent are used) are named with
// its rules, with the prefilter and without it: the names must agree, or
// the words read from some regex are not all in each of its matches.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "agents/agents.h"
#include "agents/rules.h"
#include "fuzz_input_file.h"

static int same_names(const agent_class *a, const agent_class *b)
{
    const char *const x[] = {a->family, a->major,    a->minor,    a->patch,    a->patch_minor,
                             a->os,     a->os_major, a->os_minor, a->os_patch, a->os_patch_minor,
                             a->device, a->brand,    a->model};
    const char *const y[] = {b->family, b->major,    b->minor,    b->patch,    b->patch_minor,
                             b->os,     b->os_major, b->os_minor, b->os_patch, b->os_patch_minor,
                             b->device, b->brand,    b->model};
    for (size_t i = 0; i < sizeof x / sizeof *x; i++)
        if (strcmp(x[i], y[i]) != 0)
            return 0;
    return 1;
}

static void name_both_ways(const char *text, size_t len)
{
    static agent_class with, without;
    prefilter_on = 1;
    classify_agent(text, len, &with);
    prefilter_on = 0;
    classify_agent(text, len, &without);
    prefilter_on = 1;
    if (!same_names(&with, &without))
        abort();  // a finding: the prefilter named an agent otherwise
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_file f;
    if (fuzz_file_write(&f, "regexes.yaml", data, size) == 0) {
        unsigned long line;
        if (load_agent_rules(f.path.c_str(), &line) == RULES_OK) {
            static const char *const agents[] = {
                "Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)",
                "Mozilla/5.0 (X11; Linux x86_64; rv:27.0) Gecko/20100101 Firefox/27.0", "",
            };
            list_budget = UINT64_MAX;  // what the budget cuts is no difference
            for (const char *a : agents)
                name_both_ways(a, strlen(a));
            name_both_ways((const char *)data, size);
            std::string padded = std::string(300, 'x') + std::string((const char *)data, size);
            name_both_ways(padded.data(), padded.size());
        }
    }
    fuzz_file_remove(&f);
    free_agent_rules();
    return 0;
}
