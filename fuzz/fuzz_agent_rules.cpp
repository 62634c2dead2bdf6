// fuzz/fuzz_agent_rules.cpp -- arbitrary bytes as the agent rules file.
// The file goes through load_agent_rules; when it loads, a few agent texts
// (one of them the input itself) are named with its rules.
#include <cstring>

#include "agents/agents.h"
#include "fuzz_input_file.h"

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
            agent_class c;
            for (const char *a : agents)
                classify_agent(a, strlen(a), &c);
            classify_agent((const char *)data, size, &c);
        }
    }
    fuzz_file_remove(&f);
    free_agent_rules();
    return 0;
}
