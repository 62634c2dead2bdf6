// config/keywords.cpp -- the keyword table and the function that applies one line.
// Exports apply_config_line(); everything else is static. A bad line never
// ends the run: it is reported (or passed over silently) and skipped.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "base/say.h"
#include "base/settings.h"
#include "base/text.h"
#include "config/config.h"
#include "config/values.h"
#include "lang/lang.h"
#include "tally/nlist.h"

// In table order; KW_UNDEFINED (entry 0) is not a keyword a line may use.
enum kw_id {
    KW_UNDEFINED,
    KW_OUTPUT_DIR, KW_LOG_FILE, KW_REPORT_TITLE, KW_HOST_NAME, KW_IGNORE_HIST,
    KW_QUIET, KW_TIME_ME, KW_DEBUG, KW_HOURLY_GRAPH, KW_HOURLY_STATS,
    KW_TOP_SITES, KW_TOP_URLS, KW_TOP_REFS, KW_TOP_AGENTS, KW_TOP_CTRYS,
    KW_HIDE_SITE, KW_HIDE_URL, KW_HIDE_REF, KW_HIDE_AGENT, KW_INDEX_ALIAS,
    KW_HTML_HEAD, KW_HTML_POST, KW_HTML_TAIL, KW_MANGLE_AGENTS,
    KW_IGNORE_SITE, KW_IGNORE_URL, KW_IGNORE_REF, KW_IGNORE_AGENT,
    KW_REALLY_QUIET, KW_GMT_TIME,
    KW_GROUP_URL, KW_GROUP_SITE, KW_GROUP_REF, KW_GROUP_AGENT,
    KW_GROUP_SHADING, KW_GROUP_HIGHLIGHT, KW_INCREMENTAL,
    KW_GEO_DB,
    KW_TOP_NOT_FOUND, KW_TOP_BROWSERS, KW_TOP_SYSTEMS, KW_TOP_ROBOTS, KW_AGENT_RULES,
    KW_THREADS, KW_LOG_FORMAT, KW_VIRTUAL_HOST, KW_REPORT_STYLE, KW_JSON_OUTPUT,
};

// What a keyword's value is. A switch takes yes/no, on/off, true/false or
// 1/0 in any case; a number a whole decimal number in its range; a value
// that is neither, or no value at all, leaves the setting as it was, with a
// warning that names the file, the line and the keyword.
enum value_kind { V_NONE, V_TEXT, V_LIST, V_SWITCH, V_NUMBER, V_STYLE };

struct keyword {
    const char *name;
    kw_id id;
    value_kind kind;
    int lo, hi;  // a number's range
};

// Matched whole and case-sensitively: the 38 original entries in their
// original order, from "Undefined" (entry 0, no keyword) to "Incremental",
// then the keywords added since.
static const keyword kw_table[] = {
    {"Undefined", KW_UNDEFINED, V_NONE, 0, 0},
    {"OutputDir", KW_OUTPUT_DIR, V_TEXT, 0, 0},
    {"LogFile", KW_LOG_FILE, V_TEXT, 0, 0},
    {"ReportTitle", KW_REPORT_TITLE, V_TEXT, 0, 0},
    {"HostName", KW_HOST_NAME, V_TEXT, 0, 0},
    {"IgnoreHist", KW_IGNORE_HIST, V_SWITCH, 0, 0},
    {"Quiet", KW_QUIET, V_SWITCH, 0, 0},
    {"TimeMe", KW_TIME_ME, V_SWITCH, 0, 0},
    {"Debug", KW_DEBUG, V_SWITCH, 0, 0},
    {"HourlyGraph", KW_HOURLY_GRAPH, V_SWITCH, 0, 0},
    {"HourlyStats", KW_HOURLY_STATS, V_SWITCH, 0, 0},
    {"TopSites", KW_TOP_SITES, V_NUMBER, 0, TOP_ROWS_MAX},
    {"TopURLs", KW_TOP_URLS, V_NUMBER, 0, TOP_ROWS_MAX},
    {"TopReferrers", KW_TOP_REFS, V_NUMBER, 0, TOP_ROWS_MAX},
    {"TopAgents", KW_TOP_AGENTS, V_NUMBER, 0, TOP_ROWS_MAX},
    {"TopCountries", KW_TOP_CTRYS, V_NUMBER, 0, TOP_ROWS_MAX},
    {"HideSite", KW_HIDE_SITE, V_LIST, 0, 0},
    {"HideURL", KW_HIDE_URL, V_LIST, 0, 0},
    {"HideReferrer", KW_HIDE_REF, V_LIST, 0, 0},
    {"HideAgent", KW_HIDE_AGENT, V_LIST, 0, 0},
    {"IndexAlias", KW_INDEX_ALIAS, V_LIST, 0, 0},
    {"HTMLHead", KW_HTML_HEAD, V_LIST, 0, 0},
    {"HTMLPost", KW_HTML_POST, V_LIST, 0, 0},
    {"HTMLTail", KW_HTML_TAIL, V_LIST, 0, 0},
    {"MangleAgents", KW_MANGLE_AGENTS, V_NUMBER, 0, MANGLE_MAX},
    {"IgnoreSite", KW_IGNORE_SITE, V_LIST, 0, 0},
    {"IgnoreURL", KW_IGNORE_URL, V_LIST, 0, 0},
    {"IgnoreReferrer", KW_IGNORE_REF, V_LIST, 0, 0},
    {"IgnoreAgent", KW_IGNORE_AGENT, V_LIST, 0, 0},
    {"ReallyQuiet", KW_REALLY_QUIET, V_SWITCH, 0, 0},
    {"GMTTime", KW_GMT_TIME, V_SWITCH, 0, 0},
    {"GroupURL", KW_GROUP_URL, V_LIST, 0, 0},
    {"GroupSite", KW_GROUP_SITE, V_LIST, 0, 0},
    {"GroupReferrer", KW_GROUP_REF, V_LIST, 0, 0},
    {"GroupAgent", KW_GROUP_AGENT, V_LIST, 0, 0},
    {"GroupShading", KW_GROUP_SHADING, V_SWITCH, 0, 0},
    {"GroupHighlight", KW_GROUP_HIGHLIGHT, V_SWITCH, 0, 0},
    {"Incremental", KW_INCREMENTAL, V_SWITCH, 0, 0},
    {"GeoDB", KW_GEO_DB, V_TEXT, 0, 0},
    {"TopNotFound", KW_TOP_NOT_FOUND, V_NUMBER, 0, TOP_ROWS_MAX},
    {"TopBrowsers", KW_TOP_BROWSERS, V_NUMBER, 0, TOP_ROWS_MAX},
    {"TopSystems", KW_TOP_SYSTEMS, V_NUMBER, 0, TOP_ROWS_MAX},
    {"TopRobots", KW_TOP_ROBOTS, V_NUMBER, 0, TOP_ROWS_MAX},
    {"AgentRules", KW_AGENT_RULES, V_TEXT, 0, 0},
    {"Threads", KW_THREADS, V_NUMBER, 0, MAX_THREADS},
    {"LogFormat", KW_LOG_FORMAT, V_TEXT, 0, 0},
    {"VirtualHost", KW_VIRTUAL_HOST, V_LIST, 0, 0},
    {"ReportStyle", KW_REPORT_STYLE, V_STYLE, 0, 0},
    {"JsonOutput", KW_JSON_OUTPUT, V_SWITCH, 0, 0},
};

// The table entry named by word[0..len), or null when there is none, or it
// is "Undefined" (a prefix of a keyword is not a match).
static const keyword *find_keyword(const char *word, size_t len)
{
    for (const keyword &k : kw_table)
        if (strncmp(k.name, word, len) == 0 && k.name[len] == '\0')
            return k.id == KW_UNDEFINED ? nullptr : &k;
    return nullptr;
}

static int is_word_char(char c)
{
    // Plain ASCII ranges, whatever the locale. NUL is in none of them, so the keyword scan in
    // apply_config_line stops at the end of the text.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The style a ReportStyle value names, in any case; -1 for another word.
static int style_of(const char *value)
{
    if (strcasecmp(value, "classic") == 0)
        return STYLE_CLASSIC;
    if (strcasecmp(value, "modern") == 0)
        return STYLE_MODERN;
    return -1;
}

// The list a list keyword adds to.
static nlist **list_of(kw_id id)
{
    switch (id) {
    case KW_HIDE_SITE: return &hidden_sites;
    case KW_HIDE_URL: return &hidden_urls;
    case KW_HIDE_REF: return &hidden_refs;
    case KW_HIDE_AGENT: return &hidden_agents;
    case KW_INDEX_ALIAS: return &index_alias;
    case KW_HTML_HEAD: return &html_head;
    case KW_HTML_POST: return &html_post;
    case KW_HTML_TAIL: return &html_tail;
    case KW_IGNORE_SITE: return &ignored_sites;
    case KW_IGNORE_URL: return &ignored_urls;
    case KW_IGNORE_REF: return &ignored_refs;
    case KW_IGNORE_AGENT: return &ignored_agents;
    case KW_GROUP_URL: return &group_urls;
    case KW_GROUP_SITE: return &group_sites;
    case KW_GROUP_REF: return &group_refs;
    case KW_GROUP_AGENT: return &group_agents;
    case KW_VIRTUAL_HOST: return &virtual_hosts;
    default: return nullptr;
    }
}

// Applies a text keyword; value is terminated and not empty.
static void apply_text(kw_id id, const char *value)
{
    switch (id) {
    case KW_OUTPUT_DIR: out_dir = save_opt(value); break;
    case KW_LOG_FILE: log_fname = save_opt(value); break;
    case KW_REPORT_TITLE: {
        // A title that could not be copied (no memory) has no value: shown empty.
        const char *title = save_opt(value);
        msg_title = title != nullptr ? title : "";
        break;
    }
    case KW_HOST_NAME: hname = save_opt(value); break;
    case KW_GEO_DB: geo_fname = save_opt(value); break;
    case KW_AGENT_RULES: agent_rules = save_opt(value); break;
    case KW_LOG_FORMAT: log_format_text = save_opt(value); break;
    default: break;
    }
}

// Applies a switch keyword, on 1 or off 0.
static void apply_switch(kw_id id, int on)
{
    switch (id) {
    case KW_IGNORE_HIST: ignore_hist = on; break;
    case KW_QUIET: verbose = on ? 1 : 2; break;
    case KW_TIME_ME: time_me = on; break;
    case KW_DEBUG: debug_mode = on; break;
    case KW_HOURLY_GRAPH: hourly_graph = on; break;
    case KW_HOURLY_STATS: hourly_stats = on; break;
    // "no" brings the messages back that a "yes" before it took away; it
    // leaves a Quiet before it as it was.
    case KW_REALLY_QUIET: verbose = on ? 0 : verbose == 0 ? 2 : verbose; break;
    case KW_GMT_TIME: local_time = on ? 0 : 1; break;
    case KW_GROUP_SHADING: shade_groups = on; break;
    case KW_GROUP_HIGHLIGHT: hlite_groups = on; break;
    case KW_INCREMENTAL: incremental = on; break;
    case KW_JSON_OUTPUT: json_output = on; break;
    default: break;
    }
}

// Applies a number keyword; n is in its range.
static void apply_number(kw_id id, int n)
{
    switch (id) {
    case KW_TOP_SITES: ntop_sites = n; break;
    case KW_TOP_URLS: ntop_urls = n; break;
    case KW_TOP_REFS: ntop_refs = n; break;
    case KW_TOP_AGENTS: ntop_agents = n; break;
    case KW_TOP_CTRYS: ntop_ctrys = n; break;
    case KW_MANGLE_AGENTS: mangle_agent = n; break;
    case KW_TOP_NOT_FOUND: ntop_notfound = n; break;
    case KW_TOP_BROWSERS: ntop_browsers = n; break;
    case KW_TOP_SYSTEMS: ntop_systems = n; break;
    case KW_TOP_ROBOTS: ntop_robots = n; break;
    case KW_THREADS: thread_count = n; break;
    default: break;
    }
}

// Applies the keyword's value, or says why it cannot and changes nothing.
static void apply_keyword(const keyword *k, const char *value, const char *fname,
                          unsigned long lineno)
{
    int n;
    switch (k->kind) {
    case V_NONE: break;
    case V_TEXT: apply_text(k->id, value); break;
    case V_LIST: add_nlist(value, list_of(k->id)); break;
    case V_SWITCH:
        if ((n = read_switch(value)) >= 0)
            apply_switch(k->id, n);
        else
            say_warning("%s %s %s (%s:%lu; yes/no)\n", say_text(msg_bad_val), k->name, value,
                        fname, lineno);
        break;
    case V_NUMBER:
        if (read_number(value, k->lo, k->hi, &n) == 0)
            apply_number(k->id, n);
        else
            say_warning("%s %s %s (%s:%lu; %d-%d)\n", say_text(msg_bad_val), k->name, value,
                        fname, lineno, k->lo, k->hi);
        break;
    case V_STYLE:
        if ((n = style_of(value)) >= 0)
            report_style = n;
        else
            say_warning("%s %s %s (%s:%lu; classic/modern)\n", say_text(msg_bad_val), k->name,
                        value, fname, lineno);
        break;
    }
}

void apply_config_line(const char *line, const char *fname, unsigned long lineno)
{
    if (line[0] == '#')
        return;
    const char *word = line;
    const char *p = line;
    while (is_word_char(*p))
        p++;
    size_t word_len = (size_t)(p - word);
    while (is_conf_space(*p))
        p++;
    const char *value = p;
    const char *end = p;
    while (*end != '\0' && *end != '\n')
        end++;
    while (end > value && is_conf_space(end[-1]))  // never past the value's start
        end--;
    size_t value_len = (size_t)(end - value);
    if (word_len == 0)
        return;  // a line that begins with white space or another sign

    const keyword *k = find_keyword(word, word_len);
    if (k == nullptr) {
        char shown[CONF_PART_SIZE];  // a keyword may run to the end of a part
        str_copy_span(shown, sizeof shown, word, word_len);
        say_out("%s '%s' (%s)\n", say_text(msg_bad_key), shown, fname);
        return;
    }
    if (value_len == 0) {
        say_warning("%s %s (%s:%lu)\n", say_text(msg_no_val), k->name, fname, lineno);
        return;
    }
    if (value_len >= CONF_VALUE_SIZE) {
        say_warning("%s (%s:%lu)\n", say_text(msg_big_val), fname, lineno);
        return;
    }
    char buf[CONF_VALUE_SIZE];
    str_copy_span(buf, sizeof buf, value, value_len);
    apply_keyword(k, buf, fname, lineno);
}
