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

struct keyword {
    const char *name;
    kw_id id;
};

// Matched whole and case-sensitively: the 38 original entries in their
// original order, from "Undefined" (entry 0, no keyword) to "Incremental",
// then the keywords added since.
static const keyword kw_table[] = {
    {"Undefined", KW_UNDEFINED},
    {"OutputDir", KW_OUTPUT_DIR},
    {"LogFile", KW_LOG_FILE},
    {"ReportTitle", KW_REPORT_TITLE},
    {"HostName", KW_HOST_NAME},
    {"IgnoreHist", KW_IGNORE_HIST},
    {"Quiet", KW_QUIET},
    {"TimeMe", KW_TIME_ME},
    {"Debug", KW_DEBUG},
    {"HourlyGraph", KW_HOURLY_GRAPH},
    {"HourlyStats", KW_HOURLY_STATS},
    {"TopSites", KW_TOP_SITES},
    {"TopURLs", KW_TOP_URLS},
    {"TopReferrers", KW_TOP_REFS},
    {"TopAgents", KW_TOP_AGENTS},
    {"TopCountries", KW_TOP_CTRYS},
    {"HideSite", KW_HIDE_SITE},
    {"HideURL", KW_HIDE_URL},
    {"HideReferrer", KW_HIDE_REF},
    {"HideAgent", KW_HIDE_AGENT},
    {"IndexAlias", KW_INDEX_ALIAS},
    {"HTMLHead", KW_HTML_HEAD},
    {"HTMLPost", KW_HTML_POST},
    {"HTMLTail", KW_HTML_TAIL},
    {"MangleAgents", KW_MANGLE_AGENTS},
    {"IgnoreSite", KW_IGNORE_SITE},
    {"IgnoreURL", KW_IGNORE_URL},
    {"IgnoreReferrer", KW_IGNORE_REF},
    {"IgnoreAgent", KW_IGNORE_AGENT},
    {"ReallyQuiet", KW_REALLY_QUIET},
    {"GMTTime", KW_GMT_TIME},
    {"GroupURL", KW_GROUP_URL},
    {"GroupSite", KW_GROUP_SITE},
    {"GroupReferrer", KW_GROUP_REF},
    {"GroupAgent", KW_GROUP_AGENT},
    {"GroupShading", KW_GROUP_SHADING},
    {"GroupHighlight", KW_GROUP_HIGHLIGHT},
    {"Incremental", KW_INCREMENTAL},
    {"GeoDB", KW_GEO_DB},
    {"TopNotFound", KW_TOP_NOT_FOUND},
    {"TopBrowsers", KW_TOP_BROWSERS},
    {"TopSystems", KW_TOP_SYSTEMS},
    {"TopRobots", KW_TOP_ROBOTS},
    {"AgentRules", KW_AGENT_RULES},
    {"Threads", KW_THREADS},
    {"LogFormat", KW_LOG_FORMAT},
    {"VirtualHost", KW_VIRTUAL_HOST},
    {"ReportStyle", KW_REPORT_STYLE},
    {"JsonOutput", KW_JSON_OUTPUT},
};

// The table entry named by word[0..len), or KW_UNDEFINED when there is none
// (a prefix of a keyword is not a match).
static kw_id find_keyword(const char *word, size_t len)
{
    for (const keyword &k : kw_table)
        if (strncmp(k.name, word, len) == 0 && k.name[len] == '\0')
            return k.id;
    return KW_UNDEFINED;
}

static int is_word_char(char c)
{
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

// Applies a known keyword to its setting; value is terminated and not empty.
// Returns 1 for a value the keyword does not take (the setting stays), else 0.
static int apply_keyword(kw_id id, const char *value)
{
    switch (id) {
    case KW_UNDEFINED: break;
    case KW_OUTPUT_DIR: out_dir = save_opt(value); break;
    case KW_LOG_FILE: log_fname = save_opt(value); break;
    case KW_REPORT_TITLE: {
        // A title that could not be copied (no memory) has no value: shown empty.
        const char *title = save_opt(value);
        msg_title = title != nullptr ? title : "";
        break;
    }
    case KW_HOST_NAME: hname = save_opt(value); break;
    case KW_IGNORE_HIST: ignore_hist = conf_off_by_n(value); break;
    case KW_QUIET: verbose = value[0] == 'n' ? 2 : 1; break;
    case KW_TIME_ME: time_me = conf_off_by_n(value); break;
    case KW_DEBUG: debug_mode = conf_off_by_n(value); break;
    case KW_HOURLY_GRAPH: hourly_graph = conf_off_by_n(value); break;
    case KW_HOURLY_STATS: hourly_stats = conf_off_by_n(value); break;
    case KW_TOP_SITES: ntop_sites = conf_number(value); break;
    case KW_TOP_URLS: ntop_urls = conf_number(value); break;
    case KW_TOP_REFS: ntop_refs = conf_number(value); break;
    case KW_TOP_AGENTS: ntop_agents = conf_number(value); break;
    case KW_TOP_CTRYS: ntop_ctrys = conf_number(value); break;
    case KW_HIDE_SITE: add_nlist(value, &hidden_sites); break;
    case KW_HIDE_URL: add_nlist(value, &hidden_urls); break;
    case KW_HIDE_REF: add_nlist(value, &hidden_refs); break;
    case KW_HIDE_AGENT: add_nlist(value, &hidden_agents); break;
    case KW_INDEX_ALIAS: add_nlist(value, &index_alias); break;
    case KW_HTML_HEAD: add_nlist(value, &html_head); break;
    case KW_HTML_POST: add_nlist(value, &html_post); break;
    case KW_HTML_TAIL: add_nlist(value, &html_tail); break;
    case KW_MANGLE_AGENTS: mangle_agent = conf_number(value); break;
    case KW_IGNORE_SITE: add_nlist(value, &ignored_sites); break;
    case KW_IGNORE_URL: add_nlist(value, &ignored_urls); break;
    case KW_IGNORE_REF: add_nlist(value, &ignored_refs); break;
    case KW_IGNORE_AGENT: add_nlist(value, &ignored_agents); break;
    case KW_REALLY_QUIET: if (value[0] == 'y') verbose = 0; break;
    case KW_GMT_TIME: local_time = value[0] == 'y' ? 0 : 1; break;
    case KW_GROUP_URL: add_nlist(value, &group_urls); break;
    case KW_GROUP_SITE: add_nlist(value, &group_sites); break;
    case KW_GROUP_REF: add_nlist(value, &group_refs); break;
    case KW_GROUP_AGENT: add_nlist(value, &group_agents); break;
    case KW_GROUP_SHADING: shade_groups = conf_on_by_y(value); break;
    case KW_GROUP_HIGHLIGHT: hlite_groups = conf_on_by_y(value); break;
    case KW_INCREMENTAL: incremental = conf_on_by_y(value); break;
    case KW_GEO_DB: geo_fname = save_opt(value); break;
    case KW_TOP_NOT_FOUND: ntop_notfound = conf_number(value); break;
    case KW_TOP_BROWSERS: ntop_browsers = conf_number(value); break;
    case KW_TOP_SYSTEMS: ntop_systems = conf_number(value); break;
    case KW_TOP_ROBOTS: ntop_robots = conf_number(value); break;
    case KW_AGENT_RULES: agent_rules = save_opt(value); break;
    case KW_THREADS: thread_count = threads_setting(conf_number(value)); break;
    case KW_LOG_FORMAT: log_format_text = save_opt(value); break;
    case KW_VIRTUAL_HOST: add_nlist(value, &virtual_hosts); break;
    case KW_REPORT_STYLE: {
        int style = style_of(value);
        if (style < 0)
            return 1;
        report_style = style;
        break;
    }
    case KW_JSON_OUTPUT: json_output = conf_on_by_y(value); break;
    }
    return 0;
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
    if (word_len == 0 || value_len == 0)
        return;

    kw_id id = find_keyword(word, word_len);
    if (id == KW_UNDEFINED) {
        char shown[CONF_PART_SIZE];  // a keyword may run to the end of a part
        str_copy_span(shown, sizeof shown, word, word_len);
        say_out("%s '%s' (%s)\n", say_text(msg_bad_key), shown, fname);
        return;
    }
    if (value_len >= CONF_VALUE_SIZE) {
        say_warning("%s (%s:%lu)\n", say_text(msg_big_val), fname, lineno);
        return;
    }
    char buf[CONF_VALUE_SIZE];
    str_copy_span(buf, sizeof buf, value, value_len);
    if (apply_keyword(id, buf) != 0)
        say_warning("%s (%s:%lu)\n", say_text(msg_bad_val), fname, lineno);
}
