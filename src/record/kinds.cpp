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

void count_kinds_of(const kinds_record *rec, const char *agent, const char *whole,
                    size_t whole_len)
{
    kind_names *k = nullptr;
    const char *text;
    size_t len;
    int failed = 0;
    if ((ntop_browsers != 0 || ntop_systems != 0 || ntop_robots != 0) &&
        agent_text(whole, whole_len, &text, &len)) {
        k = kinds_of_agent(text, len);
        if (k == nullptr)
            failed = KINDS_FAILED_NAME;
    }
    if (ntop_notfound != 0 || k != nullptr)
        failed |= tally_kinds(rec, k);
    if (failed & KINDS_FAILED_NOTFOUND)
        say_warning("%s %s\n", say_text(msg_nomem_nf), rec->url);
    if (failed & KINDS_FAILED_NAME)
        say_warning("%s %s\n", say_text(msg_nomem_k), agent);
}

void count_kinds()
{
    kinds_record rec = {log_rec.url, log_rec.refer, log_len.url, log_len.refer,
                        log_rec.resp_code, log_rec.xfer_size};
    count_kinds_of(&rec, log_rec.agent, buffer + log_len.agent_at, log_len.agent_whole);
}
