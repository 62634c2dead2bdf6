// lang/english/catalogue.cpp -- the English message catalogue.
#include "lang/lang.h"

// Supplies the English wording for console messages, report headings, help text, month names and
// response codes as constant pointers to string literals. Nothing here runs, allocates or needs
// freeing: a text is picked by its name, or by its index in one of the tables at the end. Many
// strings are fragments meant to stand beside a number or a name; none begins or ends with a blank
// or holds a percent sign, so spacing and values come from whoever joins them. A const at
// namespace scope stays private to its source file unless an extern declaration was seen first,
// which is why the header has to come before these definitions.
const char *const language = "English";

// Lower-case fragments, not sentences: the figures and the punctuation between them have to come
// from outside. There is one form per word, so a count of 1 gets the same word as a count of 200.
const char *const msg_records = "records";
const char *const msg_ignored = "ignored";
const char *const msg_bad = "bad";
const char *const msg_in = "in";
const char *const msg_seconds = "seconds";
// The severity is part of the text here and in the messages below that have one; a printing
// routine that added its own "Error:" would double it.
const char *const msg_log_err = "Error: Can't open log file";
const char *const msg_log_use = "Using logfile";
const char *const msg_dir_err = "Error: Can't change directory to";
const char *const msg_dir_use = "Creating output in";
const char *const msg_cur_dir = "current directory";
const char *const msg_hostname = "Hostname for reports is";
const char *const msg_ign_hist = "Ignoring previous history...";
const char *const msg_no_hist = "History file not found...";
const char *const msg_get_hist = "Reading history file...";
const char *const msg_put_hist = "Saving history information...";
const char *const msg_hist_err = "Error: Unable to write history file";
const char *const msg_bad_hist = "Error: Ignoring invalid history record";
const char *const msg_bad_conf = "Error: Unable to open configuration file";
const char *const msg_bad_key = "Warning: Invalid keyword";
const char *const msg_big_val = "Warning: Value too long, line ignored";
// A closing colon marks a text that expects the offending value or name after it. The wording also
// states the effect, setting unchanged here and line ignored in the next, so it has to change
// together with what the configuration reader does.
const char *const msg_bad_val = "Warning: Invalid value, setting unchanged:";
const char *const msg_no_val = "Warning: No value, line ignored:";
const char *const msg_bad_opt = "unknown option";
const char *const msg_no_arg = "missing argument for";
const char *const msg_bad_num = "invalid number for";
const char *const msg_try_help = "For the options, try";
// Belongs to a log that ends early. read_source returns 0 both at a proper end and on damage, so
// the return value cannot choose this message; only the damaged field of the source tells the two
// apart. What was decoded before the damage has been delivered by then, hence the promise about
// the earlier records.
const char *const msg_log_damaged = "Error: Log file could not be read to its end; the reports hold only the records before the damage:";
const char *const msg_prog_read = "read";
const char *const msg_prog_rate = "lines/s";
// Starts with the unit, to follow a number of seconds. An estimate of the time left needs the
// share already read: source_progress gives 0.25 when 25 MB of a 100 MB file have been taken,
// counted in raw and not in decoded bytes, and -1 when the size is unknown, as for a pipe.
const char *const msg_prog_left = "s left";
const char *const msg_geo_use = "Using location database";
// Three failures with one consequence, told apart because the remedy differs: the file does not
// open, it is of another format, or it is damaged. They end in a colon for the path; the warning
// about the usual places has no single path to name and so no colon.
const char *const msg_geo_open = "Error: Can't open location database; countries from host names only:";
const char *const msg_geo_fmt = "Error: Not a location database (libloc or MaxMind DB); countries from host names only:";
const char *const msg_geo_bad = "Error: Damaged location database; countries from host names only:";
const char *const msg_geo_none = "Warning: No location database in the usual places; countries from host names only";
const char *const msg_bad_date = "Error: Skipping record (bad date)";
const char *const msg_ign_nscp = "Skipping Netscape header record";
const char *const msg_bad_rec = "Skipping bad record";
const char *const msg_no_vrec = "No valid records found!";
const char *const msg_gen_rpt = "Generating report for";
const char *const msg_gen_sum = "Generating summary report";
const char *const msg_get_data = "Reading previous run data..";
const char *const msg_put_data = "Saving current run data...";
const char *const msg_no_data = "Previous run data not found...";
const char *const msg_data_err = "Error: Unable to save current run data";
// The texts from here to the robots table give up a whole table for lack of memory. The "Error
// adding ... node" texts further down lose a single entry and the table goes on, so the two groups
// are not interchangeable.
const char *const msg_nomem_ts = "Can't allocate enough memory, Top Sites disabled!";
const char *const msg_nomem_tr = "Can't allocate enough memory, Top Referrers disabled!";
const char *const msg_nomem_tu = "Can't allocate enough memory, Top URLs disabled!";
const char *const msg_nomem_tc = "Can't allocate enough memory, Top Countries disabled!";
const char *const msg_nomem_ta = "Can't allocate enough memory, Top User Agents disabled!";
const char *const msg_nomem_tnf = "Can't allocate enough memory, Top Not Found disabled!";
const char *const msg_nomem_tb = "Can't allocate enough memory, Top Browsers disabled!";
const char *const msg_nomem_tos = "Can't allocate enough memory, Top Operating Systems disabled!";
const char *const msg_nomem_trb = "Can't allocate enough memory, Top Robots disabled!";
const char *const msg_no_rules = "Error: Unable to open user agent rules, no browser, system or robot tables:";
const char *const msg_bad_rules = "Error: Damaged user agent rules, no browser, system or robot tables:";
const char *const msg_nomem_dh = "Error adding host node (daily), skipping";
const char *const msg_nomem_mh = "Error adding host node (monthly), skipping";
const char *const msg_nomem_u = "Error adding URL node, skipping";
const char *const msg_nomem_a = "Error adding User Agent node, skipping";
const char *const msg_nomem_r = "Error adding Referrer node, skipping";
const char *const msg_nomem_nf = "Error adding Not Found node, skipping";
const char *const msg_nomem_k = "Error adding Browser, System or Robot node, skipping";
// Here the whole record is dropped; the warnings that follow only shorten one field and keep the
// record.
const char *const msg_big_rec = "Error: Skipping oversized log record";
const char *const msg_big_host = "Warning: Truncating oversized hostname";
const char *const msg_big_date = "Warning: Truncating oversized date field";
const char *const msg_big_req = "Warning: Truncating oversized request field";
const char *const msg_big_ref = "Warning: Truncating oversized referrer field";
const char *const msg_big_one = "Warning: String exceeds storage size";
const char *const msg_in_all = "in all";
const char *const msg_shown = "shown";
const char *const msg_no_open = "Error: Unable to open file";
const char *const msg_not_reg = "Error: Not a regular file, left alone:";
const char *const msg_tmp_gone = "Removed a temporary file of an earlier run:";
const char *const msg_lock_busy = "Error: Another run is using the output directory, nothing done:";
const char *const msg_lock_err = "Error: Can't lock the output directory with";
// Start of a report in parts: this text, then "line" for the place, then one of the two outcomes
// below. Those exclude each other: either the damaged file was moved aside and the month starts
// afresh, or it could not be moved and stays where it is.
const char *const msg_state_bad = "Error: Damaged state file, not used:";
const char *const msg_state_line = "line";
const char *const msg_state_kept = "The month starts afresh; the damaged file is kept as";
const char *const msg_state_stays = "Error: The damaged state file cannot be moved aside and is not replaced:";
const char *const msg_log_skip = "Lines counted by an earlier run, skipped:";
// Two outcomes of the same finding. Reading from the start needs an input that can go back:
// rewind_source manages that for a regular file, compressed or not, but fails on a pipe because
// lseek does. The second text is for lines that are passed and stay uncounted.
const char *const msg_log_changed = "Warning: Log changed since the last run, read from its start:";
const char *const msg_log_lost = "Warning: Log changed since the last run; the lines already passed are not counted:";
const char *const msg_log_format = "Log format:";
const char *const msg_bad_format = "Error: No such log format:";
// Opens a sentence that msg_fmt_is continues, with names in the gaps: "Error: None of the first
// lines of access.log is a record of the log format combined". Changing the word order of one half
// means changing the other.
const char *const msg_fmt_none = "Error: None of the first lines of";
const char *const msg_fmt_is = "is a record of the log format";
const char *const msg_fmt_example = "A line of that format:";
const char *const msg_fmt_failed = "The first line that is not, line";
const char *const msg_vhost_unused = "Warning: VirtualHost is not used, the log format has no virtual host:";
const char *const msg_log_back = "Warning: Log goes back in time by more than an hour:";
const char *const msg_early_recs = "Warning: Records of an earlier month left out:";
const char *const msg_early_first = "the first in";
const char *const msg_early_month = "the month being counted:";
// Withholding the state is deliberate: saved, it would mark the lines of the unwritten month as
// counted, and the next run would skip them.
const char *const msg_state_held = "Error: A month closed in this run could not be written whole; the state is not saved, so the next run reads these lines again";
const char *const msg_hist_kept = "The other rows are used; the damaged file is kept as";
const char *const msg_hist_stays = "Error: The damaged history file cannot be kept aside and is not replaced:";
const char *const msg_read_stop = "Error: Can't read the file, so nothing is done:";
const char *const h_usage1 = "Usage";
const char *const h_usage2 = "[options] [log file ...]";
const char *const msg_hhdr_sp = "Summary Period";
const char *const msg_hhdr_gt = "Generated";
const char *const msg_main_us = "Usage summary for";
// The number of months is fixed in the text, so a summary over another span needs this string
// changed too.
const char *const msg_main_per = "Last 12 Months";
const char *const msg_main_sum = "Summary by Month";
const char *const msg_main_da = "Daily Avg";
const char *const msg_main_mt = "Monthly Totals";
const char *const msg_hmth_du = "Daily usage for";
const char *const msg_hmth_hu = "Hourly usage for";
const char *const msg_h_avg = "Avg";
const char *const msg_h_total = "Total";
const char *const msg_h_totals = "Totals";
const char *const msg_h_day = "Day";
const char *const msg_h_mth = "Month";
const char *const msg_h_hour = "Hour";
const char *const msg_h_hits = "Hits";
const char *const msg_h_files = "Files";
const char *const msg_h_sites = "Sites";
// The heading itself names the unit, so figures under it must already be in kilobytes.
// msg_h_traffic names none and leaves the unit to each value.
const char *const msg_h_xfer = "KBytes";
const char *const msg_h_hname = "Hostname";
const char *const msg_h_url = "URL";
const char *const msg_h_agent = "User Agent";
const char *const msg_h_ref = "Referrer";
const char *const msg_h_ctry = "Country";
const char *const msg_h_nfref = "Most Frequent Referrer";
const char *const msg_h_browser = "Browser";
const char *const msg_h_os = "Operating System";
const char *const msg_h_robot = "Robot";
const char *const msg_hlnk_ds = "Daily Statistics";
const char *const msg_hlnk_hs = "Hourly Statistics";
const char *const msg_hlnk_u = "URL's";
// Same text as msg_h_sites but a constant of its own, so a link label can be reworded without
// touching a column heading.
const char *const msg_hlnk_s = "Sites";
const char *const msg_hlnk_a = "Agents";
const char *const msg_hlnk_c = "Countries";
const char *const msg_hlnk_r = "Referrers";
const char *const msg_hlnk_nf = "Not Found";
const char *const msg_hlnk_b = "Browsers";
const char *const msg_hlnk_os = "Operating Systems";
const char *const msg_hlnk_rb = "Robots";
const char *const msg_mtot_ms = "Monthly Statistics for";
const char *const msg_mtot_th = "Total Hits";
const char *const msg_mtot_tf = "Total Files";
const char *const msg_mtot_tx = "Total KBytes";
const char *const msg_mtot_us = "Total Unique Sites";
const char *const msg_mtot_ur = "Total Unique Referrers";
const char *const msg_mtot_ua = "Total Unique User Agents";
const char *const msg_mtot_uu = "Total Unique URL's";
const char *const msg_mtot_mhd = "Max Hits per Day";
const char *const msg_mtot_mhh = "Max Hits per Hour";
const char *const msg_mtot_ahd = "Avg Hits per Day";
const char *const msg_mtot_ahh = "Avg Hits per Hour";
const char *const msg_mtot_rc = "Hits by Response Code";
const char *const msg_dtot_ds = "Daily Statistics for";
const char *const msg_htot_hs = "Hourly Statistics for";
const char *const msg_ctry_use = "Usage by Country for";
// Joins with msg_top_of and one of the nouns below, as in "Top 30 of 1520 Total Sites". The nouns
// already say "Total", so the second figure has to be the full count, not the number of rows
// shown.
const char *const msg_top_top = "Top";
const char *const msg_top_of = "of";
const char *const msg_top_s = "Total Sites";
const char *const msg_top_u = "Total URL's";
const char *const msg_top_r = "Total Referrers";
const char *const msg_top_a = "Total User Agents";
const char *const msg_top_c = "Total Countries";
const char *const msg_top_nf = "Total URL's Not Found";
const char *const msg_top_b = "Total Browsers";
const char *const msg_top_os = "Total Operating Systems";
const char *const msg_top_rb = "Total Robots";
const char *const msg_title_default = "Usage Statistics for";
const char *const msg_h_other = "Other";
const char *const msg_bad_data = "Invalid data record";
// A language tag for markup, not text to be read; it has to agree with the language the strings
// are written in.
const char *const html_lang = "en";
// Separators for printed numbers: with these two, 1234567.5 reads 1,234,567.5. Being strings and
// not single characters, they may also be empty or take several bytes, as a narrow space does in
// UTF-8.
const char *const msg_num_group = ",";
const char *const msg_num_point = ".";
const char *const msg_unit_kb = "KB";
const char *const msg_unit_mb = "MB";
const char *const msg_unit_gb = "GB";
const char *const msg_gen_by = "Generated by";
// Keeps the leading "-" that web server logs write when a request carries no referrer.
const char *const msg_direct = "- (Direct Request)";
const char *const msg_h_traffic = "Traffic";
const char *const msg_mtot_tt = "Total Traffic";

// There are 25 lines. A smaller H_MSG_LINES would not compile, but a larger one would, leaving
// null pointers at the end for a loop over the table to meet. The blanks before "=" are typed by
// hand to put it at offset 10, which leaves room for an argument name of six letters.
const char *const h_msg[H_MSG_LINES] = {
    "-h        = print this help message",
    "-v        = print version information",
    "-d        = print additional debug info",
    "-g        = use GMT (UTC) timestamps",
    "-i        = ignore history file",
    "-p        = preserve state (incremental)",
    "-q        = supress informational messages",
    "-Q        = supress _ALL_ messages",
    "-G        = supress hourly graph",
    "-H        = supress hourly stats",
    "-T        = print timing information",
    "-c file   = use configuration file 'file'",
    "-n name   = hostname to use",
    "-o dir    = output directory to use",
    "-t name   = report title 'name'",
    "-a name   = hide user agent 'name'",
    "-r name   = hide referrer 'name'",
    "-s name   = hide site 'name'",
    "-u name   = hide URL 'name'",
    "-I name   = Index alias 'name'",
    "-A num    = Display num top agents",
    "-C num    = Display num top countries",
    "-R num    = Display num top referrers",
    "-S num    = Display num top sites",
    "-U num    = Display num top URL's",
};

// Four lines under the same size rule as h_msg, with "=" at the same offset 10, so both tables
// line up when printed one after the other.
const char *const h_more[H_MORE_LINES] = {
    "-L file   = countries of numeric addresses from database 'file' (or auto)",
    "-j num    = use num threads (0: processors less two, 3 to 8)",
    "-F format = log format: auto, a preset (combined, w3c, caddy ...) or a format string",
    "-J        = write the figures as JSON too (usage_YYYYMM.json, index.json)",
};

// Indexed from 0, as tm_mon in struct tm counts; a month numbered 1 to 12 needs one subtracted, so
// March, 3, is s_month[2]. Each name has exactly three letters.
const char *const s_month[12] = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
};

// Same order and index as s_month, but the lengths vary from three letters (May) to nine
// (September), so a buffer sized for the short names does not fit these.
const char *const l_month[12] = {
    "January", "February", "March", "April", "May", "June",
    "July", "August", "September", "October", "November", "December",
};

// The row is a position, not something to compute from the code, because the order is not numeric
// throughout. Row 0 stands for codes without a row of their own, rows 1 to 37 rise from 100 to
// 505, and a second rising run from 307 to 511 fills rows 38 to 51. So 404 is row 20, while 307 is
// row 38 and not next to 305 in row 15. Whatever maps codes to rows must use this same order:
// inserting a line in the middle would shift the descriptions after it. RESPONSE_ROWS has to match
// the 52 entries.
const char *const response_desc[RESPONSE_ROWS] = {
    "Undefined response code",
    "Code 100 - Continue",
    "Code 101 - Switching Protocols",
    "Code 200 - OK",
    "Code 201 - Created",
    "Code 202 - Accepted",
    "Code 203 - Non-Authoritative Information",
    "Code 204 - No Content",
    "Code 205 - Reset Content",
    "Code 206 - Partial Content",
    "Code 300 - Multiple Choices",
    "Code 301 - Moved Permanently",
    "Code 302 - Moved Temporarily",
    "Code 303 - See Other",
    "Code 304 - Not Modified",
    "Code 305 - Use Proxy",
    "Code 400 - Bad Request",
    "Code 401 - Unauthorized",
    "Code 402 - Payment Required",
    "Code 403 - Forbidden",
    "Code 404 - Not Found",
    "Code 405 - Method Not Allowed",
    "Code 406 - Not Acceptable",
    "Code 407 - Proxy Authentication Required",
    "Code 408 - Request Timeout",
    "Code 409 - Conflict",
    "Code 410 - Gone",
    "Code 411 - Length Required",
    "Code 412 - Precondition Failed",
    "Code 413 - Request Entity Too Large",
    "Code 414 - Request-URI Too Long",
    "Code 415 - Unsupported Media Type",
    "Code 500 - Internal Server Error",
    "Code 501 - Not Implemented",
    "Code 502 - Bad Gateway",
    "Code 503 - Service Unavailable",
    "Code 504 - Gateway Timeout",
    "Code 505 - HTTP Version Not Supported",
    "Code 307 - Temporary Redirect",
    "Code 308 - Permanent Redirect",
    "Code 416 - Range Not Satisfiable",
    "Code 417 - Expectation Failed",
    "Code 421 - Misdirected Request",
    "Code 422 - Unprocessable Content",
    "Code 426 - Upgrade Required",
    "Code 428 - Precondition Required",
    "Code 429 - Too Many Requests",
    "Code 431 - Request Header Fields Too Large",
    "Code 444 - No Response (nginx)",
    "Code 451 - Unavailable For Legal Reasons",
    "Code 499 - Client Closed Request (nginx)",
    "Code 511 - Network Authentication Required",
};
