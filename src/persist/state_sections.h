// persist/state_sections.h -- the named sections at the end of the state file.
//
// The state file's first part has a fixed shape (state.h). Whatever was added
// to it later follows the end lines of the user agents, in sections: a
// header line "[name]", then the section's lines up to the next header line
// or the end of the file. A file without any section is of the old format
// (its records are told from new ones by their time, check_dup). Every
// section is a row of state_sections, so another one is one more row; the
// writer puts them in table order, the reader takes them in any order. An
// unknown name, a section given twice, a line before the first header, or a
// line its section does not read back as written makes the whole file
// damaged.
#pragma once

#include <cstdio>

struct state_section {
    const char *name;                    // the header line is "[name]"
    void (*write)(FILE *fp);             // the section's lines, after its header
    int (*read_line)(const char *line);  // one line, without its newline: 0 taken, 1 damaged
    void (*clear)();                     // back to what a file without the section gives
    const int *on;                       // written only while *on is not 0; null: always
};

enum { STATE_SECTIONS_MAX = 16 };

extern const state_section state_sections[];
extern const int state_section_count;

// Index of the section called name, or -1.
int find_state_section(const char *name);
// Every section's clear, before a file is read and when it is refused.
void clear_state_sections();
// Every section that is on, with its header, in table order.
void write_state_sections(FILE *fp);

// The sections (state_logs.cpp and the like).
void write_logs_section(FILE *fp);
int read_logs_line(const char *line);
void clear_logs_section();
// The tables of URLs not found, browsers, systems and robots (state_kinds.cpp).
void write_notfound_section(FILE *fp);
int read_notfound_line(const char *line);
void clear_notfound_section();
void write_browsers_section(FILE *fp);
int read_browsers_line(const char *line);
void clear_browsers_section();
void write_systems_section(FILE *fp);
int read_systems_line(const char *line);
void clear_systems_section();
void write_robots_section(FILE *fp);
int read_robots_line(const char *line);
void clear_robots_section();
// The hits of the response rows added after the rows of old (state_responses.cpp);
// written while responses_on, which note_responses_section sets.
extern int responses_on;
void note_responses_section();
void write_responses_section(FILE *fp);
int read_responses_line(const char *line);
void clear_responses_section();
