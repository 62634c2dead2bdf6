// record/cleanup.cpp -- the request becomes the URL, the referrer is
// normalised and the agent reduced, all in place in log_rec; each field's
// cleanup has a file of its own (clean_url, clean_referrer, clean_agent).
#include "record/cleanup.h"

void clean_record(log_lengths *lens)
{
    lens->url = clean_url_field(log_rec.url, lens->url);
    lens->refer = clean_referrer_field(log_rec.refer, lens->refer);
    lens->agent = clean_agent_field(log_rec.agent, lens->agent);
}
