// driver/run.cpp -- start-up, the month close and the end of run.
// run() is the whole program and returns its exit code; nothing below it
// ends the process.
#include "driver/run.h"

#include <sys/times.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "agents/agents.h"
#include "base/say.h"
#include "base/settings.h"
#include "base/text.h"
#include "base/wait.h"
#include "config/config.h"
#include "driver/geo_start.h"
#include "driver/logs.h"
#include "driver/progress.h"
#include "driver/reset.h"
#include "input/formats.h"
#include "input/reader.h"
#include "lang/lang.h"
#include "persist/history.h"
#include "persist/run_lock.h"
#include "persist/safe_file.h"
#include "persist/state.h"
#include "record/process.h"
#include "record/threads.h"
#include "report/index_page.h"
#include "report/month_page.h"
#include "tally/counters.h"
#include "tally/current_time.h"
#include "tally/hashtab.h"
#include "tally/kinds.h"
#include "tally/nlist.h"
#include "tally/parts.h"

// The options statmill has always had, then those added since (-L, -j, -F, -J).
static const char *const option_string = "c:dhigpqQvVGHTa:n:o:r:s:t:u:A:C:I:M:R:S:U:L:j:F:J";

static log_reader *log_in;    // the logs of the run
static clock_t start_ticks;   // elapsed-time clock at the start of the record loop
static char node_name[256];   // host name from the system, when not given

static void print_opts(const char *pname)
{
    say_out("%s: %s %s\n", say_text(h_usage1), pname, say_text(h_usage2));
    for (int i = 0; i < H_MSG_LINES; i++)
        say_out("%s\n", say_text(h_msg[i]));
    for (int i = 0; i < H_MORE_LINES; i++)
        say_out("%s\n", say_text(h_more[i]));
}

static void print_version()
{
    struct utsname sys;
    if (uname(&sys) != 0) {
        str_copy(sys.sysname, "unknown");
        str_copy(sys.release, "");
    }
    say_out("Statmill V%s-%s (%s %s) %s\n%s\n\n", version, editlvl, sys.sysname, sys.release,
            say_text(language), notice);
}

static void read_default_config()
{
    if (access("statmill.conf", F_OK) == 0)
        get_config("statmill.conf");
    else if (access("/etc/statmill.conf", F_OK) == 0)
        get_config("/etc/statmill.conf");
}

// The range of each option that takes a number; null for the others.
struct number_option {
    char letter;
    int lo, hi;
    int *setting;
};
static const number_option number_options[] = {
    {'A', 0, TOP_ROWS_MAX, &ntop_agents}, {'C', 0, TOP_ROWS_MAX, &ntop_ctrys},
    {'R', 0, TOP_ROWS_MAX, &ntop_refs},   {'S', 0, TOP_ROWS_MAX, &ntop_sites},
    {'U', 0, TOP_ROWS_MAX, &ntop_urls},   {'M', 0, MANGLE_MAX, &mangle_agent},
    {'j', 0, MAX_THREADS, &thread_count},
};

static const number_option *number_option_of(int c)
{
    for (const number_option &o : number_options)
        if (o.letter == c)
            return &o;
    return nullptr;
}

// The hint that follows a refused command line.
static void say_try_help(const char *pname)
{
    say_error("%s '%s -h'\n", say_text(msg_try_help), pname);
}

// Goes through the options without applying any: an unknown letter, a
// missing argument, a number that is none or out of its range, or a
// configuration file that cannot be read is said, with the usage hint.
// 0 = all can be done, 1 = the run ends before anything is read.
static int check_options(int argc, char **argv)
{
    opterr = 0;
    optind = 0;  // glibc's full reset: the options are gone through twice
    for (int c; (c = getopt(argc, argv, option_string)) != -1;) {
        if (c == '?') {
            const char *p = strchr(option_string, optopt);
            if (optopt != 0 && optopt != ':' && p != nullptr)
                say_error("%s: %s -%c\n", argv[0], say_text(msg_no_arg), optopt);
            else
                say_error("%s: %s -%c\n", argv[0], say_text(msg_bad_opt),
                          optopt > ' ' && optopt < 0x7f ? optopt : '?');
            say_try_help(argv[0]);
            return 1;
        }
        int n;
        const number_option *o = number_option_of(c);
        if (o != nullptr && read_number(optarg, o->lo, o->hi, &n) != 0) {
            say_error("%s: %s -%c %s (%d-%d)\n", argv[0], say_text(msg_bad_num), c, optarg,
                      o->lo, o->hi);
            say_try_help(argv[0]);
            return 1;
        }
        if (c == 'c' && !config_readable(optarg)) {
            say_error("%s %s\n", say_text(msg_bad_conf), optarg);
            say_try_help(argv[0]);
            return 1;
        }
    }
    return 0;
}

// Applies the options in order, once check_options has passed them.
// Returns -1 to go on, or the exit code.
static int read_options(int argc, char **argv)
{
    opterr = 0;
    optind = 0;
    for (int c; (c = getopt(argc, argv, option_string)) != -1;) {
        const number_option *o = number_option_of(c);
        if (o != nullptr) {
            read_number(optarg, o->lo, o->hi, o->setting);
            continue;
        }
        switch (c) {
        case 'c':
            // It could be read a moment ago; if it cannot now, the run
            // ends as it would have then.
            if (get_config(optarg) != 0) {
                say_try_help(argv[0]);
                return RUN_FAILED;
            }
            break;
        case 'd': debug_mode = 1; break;
        case 'h': print_opts(argv[0]); return RUN_FAILED;
        case 'i': ignore_hist = 1; break;
        case 'g': local_time = 0; break;
        case 'p': incremental = 1; break;
        case 'q': verbose = 1; break;
        case 'Q': verbose = 0; break;
        case 'v':
        case 'V': print_version(); return RUN_FAILED;
        case 'G': hourly_graph = 0; break;
        case 'H': hourly_stats = 0; break;
        case 'T': time_me = 1; break;
        case 'a': add_nlist(optarg, &hidden_agents); break;
        case 'n': hname = optarg; break;
        case 'o': out_dir = optarg; break;
        case 'r': add_nlist(optarg, &hidden_refs); break;
        case 's': add_nlist(optarg, &hidden_sites); break;
        case 't': msg_title = optarg; break;
        case 'u': add_nlist(optarg, &hidden_urls); break;
        case 'I': add_nlist(optarg, &index_alias); break;
        case 'L': geo_fname = optarg; break;
        case 'F': log_format_text = optarg; break;
        case 'J': json_output = 1; break;
        default: break;  // check_options refused everything else
        }
    }
    if (optind < argc) {
        log_names = argv + optind;
        log_count = argc - optind;
    }
    return -1;
}

// The countries' slots: one for each row asked for, and no more than the
// country table has rows (more could never be filled). The other top tables
// take their slots as their rows fill (report/top_select.h).
static void alloc_country_slots()
{
    if (ntop_ctrys > COUNTRY_ROWS)
        ntop_ctrys = COUNTRY_ROWS;
    if (ntop_ctrys == 0)
        return;
    top_ctrys = (country_code **)calloc((size_t)ntop_ctrys, sizeof *top_ctrys);
    if (top_ctrys == nullptr) {
        say_error("%s\n", say_text(msg_nomem_tc));
        ntop_ctrys = 0;
    }
}

// The user-agent rules, when a table needs them. Without them the browser,
// system and robot tables are left out and the run goes on.
static void load_rules()
{
    if (ntop_browsers == 0 && ntop_systems == 0 && ntop_robots == 0)
        return;
    const char *path = agent_rules != nullptr ? agent_rules : agent_rules_default;
    unsigned long line;
    int r = load_agent_rules(path, &line);
    if (r == RULES_OK)
        return;
    if (r == RULES_NO_FILE)
        say_warning("%s %s\n", say_text(msg_no_rules), path);
    else
        say_warning("%s %s:%lu\n", say_text(msg_bad_rules), path, line);
    ntop_browsers = ntop_systems = ntop_robots = 0;
}

static void settle_host_name()
{
    if (hname != nullptr)
        return;
    struct utsname sys;
    if (uname(&sys) == 0 && str_copy(node_name, sys.nodename) < sizeof node_name)
        hname = node_name;
    else
        hname = "localhost";
}

// The threads of the run, decided once the logs are open and before
// anything is counted (the state restore counts into the tables, which
// must be split into their parts first).
static void plan_run_threads()
{
    run_workers = 0;
    close_threads = 0;
    int threads = threads_for_run(thread_count, processors_online(), log_total_bytes(log_in));
    if (threads < 2)
        return;
    close_threads = threads - 1;  // the month's closes share their work out too
    int parts;
    plan_threads(threads, &run_workers, &parts);
    if (parts == 0)
        return;
    tally_split(parts, 1);
    if (tally_threads_start(parts) != 0)
        tally_split(1, 0);  // the main thread counts in the tables itself
}

static void print_summary()
{
    struct tms t;
    clock_t end_ticks = times(&t);
    if (!time_me && verbose <= 1)
        return;
    uint32_t ticks = (uint32_t)(end_ticks - start_ticks);
    long rate = sysconf(_SC_CLK_TCK);
    double secs = (double)ticks / (rate > 0 ? (double)rate : 100.0);
    say_out("%lu %s ", (unsigned long)total_rec, say_text(msg_records));
    if (ign_rec != 0) {
        say_out("(%lu %s", (unsigned long)ign_rec, say_text(msg_ignored));
        if (bad_rec != 0)
            say_out(", %lu %s) ", (unsigned long)bad_rec, say_text(msg_bad));
        else
            say_out(") ");
    } else if (bad_rec != 0) {
        say_out("(%lu %s) ", (unsigned long)bad_rec, say_text(msg_bad));
    }
    say_out("%s %.2f %s\n", say_text(msg_in), secs, say_text(msg_seconds));
}

// The records left out as of an earlier month, once a run: with the month
// being counted when the first came, so that a clock set ahead (a record
// dated in the future begins its month, and the real month's records after
// it are all left out) shows at once. Told even with -Q: they are counted
// nowhere.
static void say_earlier_records()
{
    const earlier_records &e = earlier_recs;
    if (e.count == 0)
        return;
    const char *month = e.month >= 1 && e.month <= 12 ? l_month[e.month - 1] : "";
    say_error("%s %llu, %s %s, %s %llu (%s %s %d)\n", say_text(msg_early_recs),
              (unsigned long long)e.count, say_text(msg_early_first), e.log,
              say_text(msg_state_line), (unsigned long long)e.line, say_text(msg_early_month),
              say_text(month), e.year);
}

int months_closed, month_unwritten;

void month_close()
{
    unsigned failures = safe_failures;
    write_month_html();
    months_closed++;
    if (safe_failures != failures)
        month_unwritten = 1;
    clear_month();
}

// The state stands for the files of the months closed in this run: when
// one of them (a page, a graph, the history that holds its line) could not
// be written, the previous state stays, with the places where the logs
// were read up to, so that the next run reads the same lines again and
// writes the month whole.
static void save_state_unless_unwritten()
{
    if (month_unwritten)
        say_error("%s\n", say_text(msg_state_held));
    else
        save_state();
}

int end_of_run()
{
    close_log(log_in);  // the logs' positions are kept for the state
    log_in = nullptr;
    say_record_summary(msg_in_all, msg_shown);
    // A run that only found what an earlier run counted is no failure: the
    // month goes on unchanged.
    if (!good_rec && lines_resumed == 0) {
        if (verbose >= 1)
            say_out("%s\n", say_text(msg_no_vrec));
        return RUN_FAILED;
    }
    say_earlier_records();
    if (cur_day >= 1 && cur_day <= 31)
        tm_site[cur_day - 1] = dt_site;
    if (ht_hit > mh_hit)
        mh_hit = ht_hit;
    write_month_html();
    write_main_index();
    unsigned failures = safe_failures;
    put_history();
    if (months_closed != 0 && safe_failures != failures)
        month_unwritten = 1;
    if (incremental)
        save_state_unless_unwritten();
    print_summary();
    if (logs_unopened != 0 || logs_damaged != 0 || logs_refused != 0)
        return RUN_FAILED;
    if (safe_failures != 0)
        return RUN_UNWRITTEN;
    return (incremental && state_refused) || hist_damaged ? RUN_STATE_REFUSED : RUN_OK;
}

// A history or state that is there but cannot be read ends the run before
// any log is read: going on would write the index without the months the
// history holds, or count the month the state holds afresh.
static int stop_unread(const char *name)
{
    say_error("%s %s\n", say_text(msg_read_stop), name);
    tally_threads_stop();
    close_log(log_in);
    log_in = nullptr;
    release_run_lock();
    stop_geo();
    return RUN_UNWRITTEN;
}

int run(int argc, char **argv)
{
    // A file that reaches the size limit (ulimit -f) fails its write with
    // EFBIG, reported and kept as its previous version like any failed
    // write, instead of the signal ending the run without a word.
    signal(SIGXFSZ, SIG_IGN);
    reset_settings();
    say_charset = charset_of_environment();
    reset_lists();
    reset_run();
    add_nlist("index.", &index_alias);
    if (check_options(argc, argv) != 0)
        return RUN_FAILED;
    read_default_config();
    int code = read_options(argc, argv);
    if (code >= 0)
        return code;

    if (verbose > 1) {
        struct utsname sys;
        if (uname(&sys) == 0)
            say_progress("Statmill V%s-%s (%s %s) %s\n", version, editlvl, sys.sysname,
                         sys.release, say_text(language));
    }
    if (set_log_format(log_format_text) != 0) {
        say_error("%s %s\n", say_text(msg_bad_format), log_format_text);
        return RUN_FAILED;
    }
    // The logs named on the command line, else the configuration's LogFile,
    // else standard input. All are opened here, before the output directory
    // is entered, so relative names are taken from where the program started.
    if (log_count == 0 && log_fname != nullptr) {
        log_names = &log_fname;
        log_count = 1;
    }
    log_in = open_run_logs(log_names, log_count);
    if (log_in == nullptr)
        return RUN_FAILED;
    start_geo();
    load_rules();  // before the output directory is entered, like the log
    if (out_dir != nullptr && chdir(out_dir) != 0) {
        say_error("%s %s\n", say_text(msg_dir_err), out_dir);
        close_log(log_in);
        stop_geo();
        return RUN_FAILED;
    }
    say_progress("%s %s\n", say_text(msg_dir_use), out_dir ? out_dir : say_text(msg_cur_dir));
    int lock = take_run_lock(lock_fname);
    if (lock != LOCK_HELD) {
        if (lock == LOCK_BUSY)
            say_error("%s %s\n", say_text(msg_lock_busy),
                      out_dir ? out_dir : say_text(msg_cur_dir));
        else
            say_error("%s %s\n", say_text(msg_lock_err), lock_fname);
        close_log(log_in);
        stop_geo();
        return lock == LOCK_BUSY ? RUN_LOCKED : RUN_UNWRITTEN;
    }
    // Under the lock no other run writes here: a temporary file is a killed run's.
    remove_stale_temps();
    settle_host_name();
    say_progress("%s '%s'\n", say_text(msg_hostname), hname);
    if (ignore_hist)
        say_progress("%s\n", say_text(msg_ign_hist));
    else if (get_history() != 0)
        return stop_unread(hist_fname);
    plan_run_threads();
    if (incremental && restore_state() != 0)
        return stop_unread(state_fname);
    alloc_country_slots();

    struct tms t;
    start_ticks = times(&t);
    read_log(log_in);
    code = end_of_run();
    release_run_lock();
    stop_geo();
    return code;
}
