// record/kinds.cpp -- counting a record in the tables of URLs not found,
// browsers, operating systems and robots.
#include "record/kinds.h"

#include "base/say.h"
#include "base/settings.h"
#include "input/logrec.h"
#include "lang/lang.h"
#include "record/agent_kinds.h"
#include "tally/kinds.h"

// The agent as the rules see it: the field whole, without its quotes. 0 when
// there is none to count: no field, an empty one, or one beginning with "-",
// which the agent table does not count either.
static int agent_text(const char *whole, size_t whole_len, const char **text, size_t *len)
{
    const char *a = whole;
    size_t n = whole_len;
    if (n > 0 && a[0] == '"') {
        a++;
        n--;
        if (n > 0 && a[n - 1] == '"')
            n--;
    }
    *text = a;
    *len = n;
    return n > 0 && a[0] != '-';
}

int agents_named() { return ntop_browsers != 0 || ntop_systems != 0 || ntop_robots != 0; }

kind_names *kinds_of_record(const char *whole, size_t whole_len, kind_spill *spill, int *failed)
{
    *failed = 0;
    const char *text;
    size_t len;
    if (!agents_named() || !agent_text(whole, whole_len, &text, &len))
        return nullptr;
    kind_names *k = kinds_of_agent(text, len, spill);
    *failed = k == nullptr;
    return k;
}

void count_kinds_of(const kinds_record *rec, const char *agent, kind_names *kind, int name_failed)
{
    int failed = name_failed ? KINDS_FAILED_NAME : 0;
    if (ntop_notfound != 0 || kind != nullptr)
        failed |= tally_kinds(rec, kind);
    if (failed & KINDS_FAILED_NOTFOUND)
        say_warning("%s %s\n", say_text(msg_nomem_nf), rec->url);
    if (failed & KINDS_FAILED_NAME)
        say_warning("%s %s\n", say_text(msg_nomem_k), agent);
}

void count_kinds()
{
    // The single-threaded path counts each record before it names the next,
    // so what the table had no room for lives until the next record.
    static kind_spill spill;
    free_kind_spill(&spill);
    int failed;
    kind_names *k = kinds_of_record(buffer + log_len.agent_at, log_len.agent_whole, &spill, &failed);
    kinds_record rec = {log_rec.url, log_rec.refer, log_len.url, log_len.refer,
                        log_rec.resp_code, log_rec.xfer_size};
    count_kinds_of(&rec, log_rec.agent, k, failed);
}
