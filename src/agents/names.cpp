// agents/names.cpp -- the names the monthly tables give a classified agent.
#include <cstring>

#include "agents/agents.h"

// Copies family and version into out (cap bytes) as "family version", or
// the family alone when there is no version; cut to fit. Control characters
// (which a rules file could put into a name) become "_", so that a name is
// always one line of text.
static void join_name(char *out, size_t cap, const char *family, const char *version)
{
    size_t n = strlen(family);
    if (n > cap - 1)
        n = cap - 1;
    memcpy(out, family, n);
    if (version[0] != '\0' && n + 1 < cap - 1) {
        out[n++] = ' ';
        size_t v = strlen(version);
        if (v > cap - 1 - n)
            v = cap - 1 - n;
        memcpy(out + n, version, v);
        n += v;
    }
    out[n] = '\0';
    for (size_t i = 0; i < n; i++)
        if ((unsigned char)out[i] < 0x20 || out[i] == 0x7f)
            out[i] = '_';
}

void name_agent(const agent_class *c, char *browser, char *system, char *robot, size_t cap)
{
    join_name(browser, cap, c->family, c->major);
    join_name(system, cap, c->os, c->os_major);
    join_name(robot, cap, c->family, "");
}

int is_robot(const agent_class *c) { return strcmp(c->device, "Spider") == 0; }
