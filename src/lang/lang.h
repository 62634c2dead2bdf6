// lang/lang.h -- every text the program prints or writes, declared once.
// Each language defines all of these in its own catalogue.cpp; the two
// programs differ only in which catalogue is linked in. Texts carry no
// newline: the code that prints an entry supplies the format around it.
#pragma once

#include <cstddef>

extern const char *const language;  // the catalogue's own name

extern const char *const msg_records;
extern const char *const msg_ignored;
extern const char *const msg_bad;
extern const char *const msg_in;
extern const char *const msg_seconds;
extern const char *const msg_log_err;
extern const char *const msg_log_use;
extern const char *const msg_dir_err;
extern const char *const msg_dir_use;
extern const char *const msg_cur_dir;
extern const char *const msg_hostname;
extern const char *const msg_ign_hist;
extern const char *const msg_no_hist;
extern const char *const msg_get_hist;
extern const char *const msg_put_hist;
extern const char *const msg_hist_err;
extern const char *const msg_bad_hist;
extern const char *const msg_bad_conf;
extern const char *const msg_bad_key;
extern const char *const msg_big_val;      // configuration value too long, line refused
extern const char *const msg_bad_val;      // configuration value neither yes/no nor a number in range
extern const char *const msg_no_val;       // configuration keyword without a value
extern const char *const msg_bad_opt;      // option letter the program does not know
extern const char *const msg_no_arg;       // option without its argument
extern const char *const msg_bad_num;      // option whose number is none or out of range
extern const char *const msg_try_help;     // the usage hint after a refused command line
extern const char *const msg_log_damaged;  // a log that could not be read to its end
extern const char *const msg_prog_read;    // progress line: share of the log read
extern const char *const msg_prog_rate;    // progress line: lines per second
extern const char *const msg_prog_left;    // progress line: seconds left
extern const char *const msg_geo_use;      // the location database in use
extern const char *const msg_geo_open;     // location database cannot be opened
extern const char *const msg_geo_fmt;      // a file that is no location database
extern const char *const msg_geo_bad;      // a location database its library refused
extern const char *const msg_geo_none;     // GeoDB auto found no database
extern const char *const msg_bad_date;
extern const char *const msg_ign_nscp;
extern const char *const msg_bad_rec;
extern const char *const msg_no_vrec;
extern const char *const msg_gen_rpt;
extern const char *const msg_gen_sum;
extern const char *const msg_get_data;
extern const char *const msg_put_data;
extern const char *const msg_no_data;
extern const char *const msg_data_err;
extern const char *const msg_nomem_ts;
extern const char *const msg_nomem_tr;
extern const char *const msg_nomem_tu;
extern const char *const msg_nomem_tc;
extern const char *const msg_nomem_ta;
extern const char *const msg_nomem_tnf;    // the slots of the top tables of
extern const char *const msg_nomem_tb;     // URLs not found, browsers, systems
extern const char *const msg_nomem_tos;    // and robots could not be allocated
extern const char *const msg_nomem_trb;
extern const char *const msg_no_rules;     // the user-agent rules cannot be opened
extern const char *const msg_bad_rules;    // the user-agent rules are damaged
extern const char *const msg_nomem_dh;
extern const char *const msg_nomem_mh;
extern const char *const msg_nomem_u;
extern const char *const msg_nomem_a;
extern const char *const msg_nomem_r;
extern const char *const msg_nomem_nf;     // a URL not found or its referrer could not be added
extern const char *const msg_nomem_k;      // a browser, system or robot could not be added
extern const char *const msg_big_rec;
extern const char *const msg_big_host;
extern const char *const msg_big_date;
extern const char *const msg_big_req;
extern const char *const msg_big_ref;
extern const char *const msg_big_one;
extern const char *const msg_in_all;    // the messages of a kind about log records, in all
extern const char *const msg_shown;     // and those of them written
extern const char *const msg_no_open;
extern const char *const msg_not_reg;   // a file of ours that is a link, FIFO or directory
extern const char *const msg_tmp_gone;  // a temporary file of a killed run, removed
extern const char *const msg_lock_busy;  // another run holds the output directory
extern const char *const msg_lock_err;   // the lock file cannot be made or opened
extern const char *const msg_state_bad;    // a damaged state file, not used: name and line
extern const char *const msg_state_line;   // "line", in that message
extern const char *const msg_state_kept;   // where the damaged state file was moved
extern const char *const msg_state_stays;  // the damaged state file could not be moved
extern const char *const msg_log_skip;     // lines of a log that an earlier run counted
extern const char *const msg_log_changed;  // a log that no longer goes on where it stopped
extern const char *const msg_log_lost;     // the same, on a pipe: lines passed are lost
extern const char *const msg_log_format;   // the log format in force, chosen by "auto"
extern const char *const msg_bad_format;   // a LogFormat or -F that names no format
extern const char *const msg_fmt_none;     // a log without a record of the format in its first lines:
extern const char *const msg_fmt_is;       //   "... of LOG is a record of the log format NAME"
extern const char *const msg_fmt_example;  //   an example line of the format
extern const char *const msg_fmt_failed;   //   the first line that failed, with its number
extern const char *const msg_vhost_unused; // VirtualHost with a format that has no virtual host
extern const char *const msg_log_back;     // a log that goes back more than an hour: name, line
extern const char *const msg_early_recs;   // records of an earlier month left out: how many,
extern const char *const msg_early_first;  // the first one's log and line,
extern const char *const msg_early_month;  // and the month being counted then
extern const char *const msg_state_held;   // a month closed in this run was not written whole
extern const char *const msg_hist_kept;    // where the damaged history file was kept
extern const char *const msg_hist_stays;   // the damaged history file could not be kept
extern const char *const msg_read_stop;    // a history or state that cannot be read ends the run
extern const char *const h_usage1;
extern const char *const h_usage2;
extern const char *const msg_hhdr_sp;
extern const char *const msg_hhdr_gt;
extern const char *const msg_main_us;
extern const char *const msg_main_per;
extern const char *const msg_main_sum;
extern const char *const msg_main_da;
extern const char *const msg_main_mt;
extern const char *const msg_hmth_du;
extern const char *const msg_hmth_hu;
extern const char *const msg_h_avg;
extern const char *const msg_h_total;
extern const char *const msg_h_totals;
extern const char *const msg_h_day;
extern const char *const msg_h_mth;
extern const char *const msg_h_hour;
extern const char *const msg_h_hits;
extern const char *const msg_h_files;
extern const char *const msg_h_sites;
extern const char *const msg_h_xfer;
extern const char *const msg_h_hname;
extern const char *const msg_h_url;
extern const char *const msg_h_agent;
extern const char *const msg_h_ref;
extern const char *const msg_h_ctry;
extern const char *const msg_h_nfref;     // column: the referrer of most hits of a missing URL
extern const char *const msg_h_browser;
extern const char *const msg_h_os;
extern const char *const msg_h_robot;
extern const char *const msg_hlnk_ds;
extern const char *const msg_hlnk_hs;
extern const char *const msg_hlnk_u;
extern const char *const msg_hlnk_s;
extern const char *const msg_hlnk_a;
extern const char *const msg_hlnk_c;
extern const char *const msg_hlnk_r;
extern const char *const msg_hlnk_nf;
extern const char *const msg_hlnk_b;
extern const char *const msg_hlnk_os;
extern const char *const msg_hlnk_rb;
extern const char *const msg_mtot_ms;
extern const char *const msg_mtot_th;
extern const char *const msg_mtot_tf;
extern const char *const msg_mtot_tx;
extern const char *const msg_mtot_us;
extern const char *const msg_mtot_ur;
extern const char *const msg_mtot_ua;
extern const char *const msg_mtot_uu;
extern const char *const msg_mtot_mhd;
extern const char *const msg_mtot_mhh;
extern const char *const msg_mtot_ahd;
extern const char *const msg_mtot_ahh;
extern const char *const msg_mtot_rc;
extern const char *const msg_dtot_ds;
extern const char *const msg_htot_hs;
extern const char *const msg_ctry_use;
extern const char *const msg_top_top;
extern const char *const msg_top_of;
extern const char *const msg_top_s;
extern const char *const msg_top_u;
extern const char *const msg_top_r;
extern const char *const msg_top_a;
extern const char *const msg_top_c;
extern const char *const msg_top_nf;
extern const char *const msg_top_b;
extern const char *const msg_top_os;
extern const char *const msg_top_rb;
extern const char *const msg_title_default;  // the report title unless -t or ReportTitle sets one
extern const char *const msg_h_other;
extern const char *const msg_bad_data;

// The pages of the modern style (ReportStyle modern) show every text of the
// page from the catalogue, these too.
extern const char *const html_lang;       // the pages' language tag ("en")
extern const char *const msg_num_group;   // thousands separator of the page's numbers
extern const char *const msg_num_point;   // decimal mark of the page's numbers
extern const char *const msg_unit_kb;     // units of sizes, 1024 bytes a step
extern const char *const msg_unit_mb;
extern const char *const msg_unit_gb;
extern const char *const msg_gen_by;      // "Generated by" before the program's name
extern const char *const msg_direct;      // the referrer row of the direct requests
extern const char *const msg_h_traffic;   // column: bytes, shown in KB, MB or GB
extern const char *const msg_mtot_tt;     // the month's bytes, shown in KB, MB or GB

enum { H_MSG_LINES = 25, H_MORE_LINES = 4, RESPONSE_ROWS = 52, COUNTRY_ROWS = 271 };

extern const char *const h_msg[H_MSG_LINES];  // usage text, one option a line
extern const char *const h_more[H_MORE_LINES];  // usage lines of the options added since, after h_msg
extern const char *const s_month[12];         // short month names, January first
extern const char *const l_month[12];         // long month names, January first
extern const char *const response_desc[RESPONSE_ROWS];  // texts of the response-code rows
extern const char *const country_desc[COUNTRY_ROWS];    // descriptions of the country rows (countries.cpp)
