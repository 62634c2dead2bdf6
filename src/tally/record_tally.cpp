// tally/record_tally.cpp -- tally_record, its look ahead and the group
// entries (see record_tally.h).
#include "tally/record_tally.h"

#include <cstdio>
#include <cstring>

#include "base/say.h"
#include "base/settings.h"
#include "lang/lang.h"
#include "tally/counters.h"
#include "tally/hashtab.h"
#include "tally/nlist.h"
#include "tally/node_store.h"

static const char direct_request[] = "- (Direct Request)";

int tally_record(log_struct *rec, log_lengths *len)
{
    uint64_t size = rec->xfer_size;
    uint32_t is_file = rec->resp_code == 200;
    int want_url = rec->resp_code == 200 || rec->resp_code == 304;
    int want_ref = ntop_refs != 0 && rec->refer[0] != '\0';
    int want_agent = ntop_agents != 0 && rec->agent[0] != '\0';
    // The referrer table knows the hash of the new name of a direct request.
    int direct = rec->refer[0] == '-';
    uint64_t h_host = tally_hash(rec->hostname, len->hostname, NODE_NORMAL);
    uint64_t h_url = want_url ? tally_hash(rec->url, len->url, NODE_NORMAL) : 0;
    uint64_t h_ref = want_ref && !direct ? tally_hash(rec->refer, len->refer, NODE_NORMAL) : 0;
    uint64_t h_agent = want_agent ? tally_hash(rec->agent, len->agent, NODE_NORMAL) : 0;
    // The URL's and the referrer's slots load while the site is counted (the
    // agents of a month are few and their table stays in the caches). The
    // site's slot came with tally_look_ahead; its node now. (Fetching the
    // other names' nodes as well measured slower: the fetch waits for the
    // slot it reads.)
    if (want_url)
        tally_prefetch(&um_htab.index[0], h_url);
    if (want_ref && !direct)
        tally_prefetch(&rm_htab.index[0], h_ref);
    tally_prefetch_node(&sm_htab.index[0], h_host);

    int failed = 0, day_failed, month_failed;
    put_site(0, rec->hostname, len->hostname, h_host, is_file, size, &day_failed, &month_failed);
    if (day_failed)
        failed |= TALLY_FAILED_DAY_SITE;
    if (month_failed)
        failed |= TALLY_FAILED_MONTH_SITE;
    if (want_url && count_url_part(0, rec->url, len->url, h_url, size))
        failed |= TALLY_FAILED_URL;
    if (want_ref) {
        if (direct) {  // rewritten in place as "- (Direct Request)"
            memcpy(rec->refer, direct_request, sizeof direct_request);
            len->refer = sizeof direct_request - 1;
        }
        if (direct ? count_direct_part(0) : count_ref_part(0, rec->refer, len->refer, h_ref))
            failed |= TALLY_FAILED_REF;
    }
    if (want_agent && count_agent_part(0, rec->agent, len->agent, h_agent))
        failed |= TALLY_FAILED_AGENT;
    return failed;
}

// The index hash of the host tally_look_ahead saw last: the next record's, most likely.
static uint64_t next_host_hash;
static int next_host_seen;

void tally_look_ahead(const char *host, size_t len)
{
    if (next_host_seen)
        tally_prefetch_node(&sm_htab.index[0], next_host_hash);
    if (host == nullptr) {
        next_host_seen = 0;
        return;
    }
    next_host_hash = tally_hash(host, len, NODE_NORMAL);
    next_host_seen = 1;
    tally_prefetch(&sm_htab.index[0], next_host_hash);
}

void tally_group(int kind, const char *pattern, uint64_t xfer, uint32_t is_file)
{
    // The tally functions get a copy they may change (put_rnode renames a
    // direct request), never the list entry itself.
    char name[NLIST_SIZE + 20];
    snprintf(name, sizeof name, "%s", pattern);
    switch (kind) {
    case GROUP_URL:
        if (put_unode(name, NODE_GROUP, 1, xfer, &ul_bogus, &um_htab))
            say_warning("%s %s\n", say_text(msg_nomem_u), pattern);
        break;
    case GROUP_SITE:
        if (put_hnode(name, NODE_GROUP, 1, is_file, xfer, &ul_bogus, &sm_htab))
            say_warning("%s %s\n", say_text(msg_nomem_mh), pattern);
        break;
    case GROUP_REF:
        if (put_rnode(name, NODE_GROUP, 1, &ul_bogus, &rm_htab))
            say_warning("%s %s\n", say_text(msg_nomem_r), pattern);
        break;
    default:
        if (put_anode(name, NODE_GROUP, 1, &ul_bogus, &am_htab))
            say_warning("%s %s\n", say_text(msg_nomem_a), pattern);
        break;
    }
}

int tally_group_part(int kind, const char *pattern)
{
    if (tally_parts == 1)
        return 0;
    static const size_t caps[] = {UNODE_CAP, HNODE_CAP, RNODE_CAP, ANODE_CAP};
    size_t len = strnlen(pattern, NLIST_SIZE + 19);
    if (kind == GROUP_REF && pattern[0] == '-') {
        pattern = direct_request;
        len = sizeof direct_request - 1;
    }
    size_t cap = caps[kind];
    return part_of_bucket(hash_len(pattern, len > cap ? cap : len));
}
