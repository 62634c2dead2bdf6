// base/settings.h -- the process-wide settings and run counters.
// Written only during start-up (defaults, configuration files, options) and
// read everywhere else. The name lists that are settings live in tally/nlist.h.
#pragma once

#include <cstdint>

// Kept on a cache line of its own: a variable that the main thread of the
// threaded record path writes for every record, or that the other threads
// read for every record. Sharing a line, the threads would take it from
// each other at every write (which cost the main thread most of its time).
#define LINE_APART alignas(64)

extern int verbose;       // 2 progress+warnings, 1 warnings only, 0 neither
extern int debug_mode;    // messages about rejected log text also show the text
extern int time_me;       // run summary even when verbose < 2
extern int local_time;    // 1 local time in reports, 0 GMT
extern int ignore_hist;   // do not read the history file
extern int hourly_graph;  // draw the hourly graph of a month
extern int hourly_stats;  // write the hourly table of a month
extern int shade_groups;  // shade group rows of the top tables
extern int hlite_groups;  // set group names of the top tables in bold
extern int mangle_agent;  // user-agent reduction level, 0 off
extern int incremental;   // restore the state at start, save it at the end
// How the pages look (ReportStyle): the classic pages of tables and GIF
// graphs, or HTML5 pages with inline SVG graphs that read on a phone too.
enum { STYLE_CLASSIC, STYLE_MODERN };
extern int report_style;
extern int json_output;   // the figures as JSON beside the pages (-J, JsonOutput)
// Threads that share a run's records (-j, Threads): 1 the single-threaded
// path, 0 (the default) chosen for the machine and the log; at most MAX_THREADS
// (a number outside 0..MAX_THREADS is refused where it is given).
extern int thread_count;
enum { MAX_THREADS = 64 };
// The threads a run takes: the setting when it names a number; otherwise the
// processors less the two that the reader and the main thread keep busy, at
// least DEFAULT_THREADS_MIN and at most DEFAULT_THREADS, and one for a small
// log (under SMALL_LOG_BYTES; log_bytes 0 means unknown, as for a pipe, and
// counts as large) or on a single processor.
enum { DEFAULT_THREADS = 8, DEFAULT_THREADS_MIN = 3 };
static const unsigned long long SMALL_LOG_BYTES = 4ull << 20;
int threads_for_run(int setting, int processors, unsigned long long log_bytes);

extern const char *hname;        // host the reports are about; null until settled
extern const char *log_fname;    // LogFile of the configuration; null: none
extern const char *const *log_names;  // the logs to read, in order: the operands
extern int log_count;                 // 0: log_fname, or else standard input
extern const char *out_dir;      // output directory; null means the current one
extern const char *hist_fname;   // "statmill.hist", relative to the output directory
extern const char *state_fname;  // "statmill.current", relative to the output directory
extern const char *lock_fname;   // "statmill.lock", relative to the output directory
extern const char *msg_title;    // report title; null: the catalogue's msg_title_default
extern const char *geo_fname;    // location database for numeric addresses, or "auto"; null: none

extern int ntop_sites;   // rows of the top tables; 0 switches a table off
extern int ntop_urls;
extern int ntop_refs;    // 0 also stops the tallying of referrers
extern int ntop_agents;  // 0 also stops the tallying of user agents
extern int ntop_ctrys;
extern int ntop_notfound;  // rows of the tables of URLs not found, browsers, systems and
extern int ntop_browsers;  // robots: 0 (the default) switches a table and its tallying off
extern int ntop_systems;
extern int ntop_robots;
extern const char *agent_rules;  // the user-agent rules file; null: agent_rules_default
extern const char *log_format_text;  // -F or LogFormat: a preset, a format string; null: "auto"

// Run counters, never reset during a run.
extern uint32_t total_rec;  // log lines read, oversized ones too
extern uint32_t ign_rec;    // records ignored
extern uint32_t bad_rec;    // records rejected as bad
extern int good_rec;        // set once a record with a valid date was seen

extern const char *const version;  // "1.20", from the project's version in CMakeLists.txt
extern const char *const editlvl;  // "11", its third part
extern const char *const moddate;  // "23-Dec-1998"
extern const char *const notice;   // second line of the version output

// The built-in defaults, also of the run counters; main() calls it first and
// so does every test that runs the program's code again.
void reset_settings();
