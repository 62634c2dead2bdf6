// tally/record_tally.cpp -- tally_record and its look ahead (see record_tally.h).
#include "tally/record_tally.h"

#include <cstring>

#include "base/settings.h"
#include "tally/counters.h"
#include "tally/hashtab.h"
#include "tally/node_store.h"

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
        tally_prefetch(&um_htab.index, h_url);
    if (want_ref && !direct)
        tally_prefetch(&rm_htab.index, h_ref);
    tally_prefetch_node(&sm_htab.index, h_host);

    int failed = 0, day_failed, month_failed;
    put_site(rec->hostname, len->hostname, h_host, is_file, size, &day_failed, &month_failed);
    if (day_failed)
        failed |= TALLY_FAILED_DAY_SITE;
    if (month_failed)
        failed |= TALLY_FAILED_MONTH_SITE;
    if (want_url &&
        put_unode_hashed(rec->url, len->url, h_url, NODE_NORMAL, 1, size, &t_url, &um_htab))
        failed |= TALLY_FAILED_URL;
    if (want_ref) {
        if (put_rnode_hashed(rec->refer, len->refer, h_ref, NODE_NORMAL, 1, &t_ref, &rm_htab))
            failed |= TALLY_FAILED_REF;
        if (direct)  // rewritten in place as "- (Direct Request)"
            len->refer = strnlen(rec->refer, sizeof rec->refer);
    }
    if (want_agent && put_anode_hashed(rec->agent, len->agent, h_agent, NODE_NORMAL, 1,
                                       &t_agent, &am_htab))
        failed |= TALLY_FAILED_AGENT;
    return failed;
}

// The index hash of the host tally_look_ahead saw last: the next record's, most likely.
static uint64_t next_host_hash;
static int next_host_seen;

void tally_look_ahead(const char *host, size_t len)
{
    if (next_host_seen)
        tally_prefetch_node(&sm_htab.index, next_host_hash);
    if (host == nullptr) {
        next_host_seen = 0;
        return;
    }
    next_host_hash = tally_hash(host, len, NODE_NORMAL);
    next_host_seen = 1;
    tally_prefetch(&sm_htab.index, next_host_hash);
}
