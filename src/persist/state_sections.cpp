// persist/state_sections.cpp -- the table of the state file's sections
// (see state_sections.h).
#include "persist/state_sections.h"

#include <cstring>

#include "base/settings.h"

// A table of the kinds that is off keeps no section: its state file is as
// it was without the table.
const state_section state_sections[] = {
    {"logs", write_logs_section, read_logs_line, clear_logs_section, nullptr},
    {"notfound", write_notfound_section, read_notfound_line, clear_notfound_section,
     &ntop_notfound},
    {"browsers", write_browsers_section, read_browsers_line, clear_browsers_section,
     &ntop_browsers},
    {"systems", write_systems_section, read_systems_line, clear_systems_section, &ntop_systems},
    {"robots", write_robots_section, read_robots_line, clear_robots_section, &ntop_robots},
    {"responses", write_responses_section, read_responses_line, clear_responses_section,
     &responses_on},
};
const int state_section_count = (int)(sizeof state_sections / sizeof state_sections[0]);
static_assert(sizeof state_sections / sizeof state_sections[0] <= STATE_SECTIONS_MAX,
              "STATE_SECTIONS_MAX counts the rows of state_sections");

int find_state_section(const char *name)
{
    for (int i = 0; i < state_section_count; i++)
        if (strcmp(state_sections[i].name, name) == 0)
            return i;
    return -1;
}

void clear_state_sections()
{
    for (const state_section &s : state_sections)
        s.clear();
}

void write_state_sections(FILE *fp)
{
    note_responses_section();  // on only with hits to keep
    for (const state_section &s : state_sections) {
        if (s.on != nullptr && *s.on == 0)
            continue;
        fprintf(fp, "[%s]\n", s.name);
        s.write(fp);
    }
}
