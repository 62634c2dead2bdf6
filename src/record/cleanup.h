// record/cleanup.h -- the cleanup of a record's request, referrer and agent.
#pragma once

#include <cstddef>

#include "input/logrec.h"

// Turns log_rec.url into the URL, normalises log_rec.refer and reduces
// log_rec.agent, in place and within the fields' sizes. lens holds their
// lengths as the parser left them (url, refer and agent are read), and on
// return those of the cleaned fields.
void clean_record(log_lengths *lens);
// Each field's cleanup, on a field of log_struct's size that holds len
// characters; each returns the new length. clean_url_field: the request
// becomes the URL (url of URL_SIZE bytes); clean_referrer_field: the
// referrer (REFER_SIZE bytes) normalised and cut to 255 characters;
// clean_agent_field: the agent (AGENT_SIZE bytes) reduced at the level of
// mangle_agent, and its quotes removed.
size_t clean_url_field(char *url, size_t len);
size_t clean_referrer_field(char *ref, size_t len);
size_t clean_agent_field(char *agent, size_t len);
// The agent reduction of one text at a level (1..5; below 1 acts like 1).
// Writes at most 63 characters and a terminator into out (64 bytes).
void mangle_agent_text(const char *agent, int level, char *out);
