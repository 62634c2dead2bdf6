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
static int agent_text(const char **text, size_t *len)
{
    const char *a = buffer + log_len.agent_at;
    size_t n = log_len.agent_whole;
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

void count_kinds()
{
    kind_names *k = nullptr;
    const char *text;
    size_t len;
    int failed = 0;
    if ((ntop_browsers != 0 || ntop_systems != 0 || ntop_robots != 0) && agent_text(&text, &len)) {
        k = kinds_of_agent(text, len);
        if (k == nullptr)
            failed = KINDS_FAILED_NAME;
    }
    if (ntop_notfound != 0 || k != nullptr)
        failed |= tally_kinds(&log_rec, &log_len, k);
    if (failed & KINDS_FAILED_NOTFOUND)
        say_warning("%s %s\n", say_text(msg_nomem_nf), log_rec.url);
    if (failed & KINDS_FAILED_NAME)
        say_warning("%s %s\n", say_text(msg_nomem_k), log_rec.agent);
}
