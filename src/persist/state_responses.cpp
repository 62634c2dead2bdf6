// persist/state_responses.cpp -- the state file's [responses] section: the
// hits of the response rows added after the rows of old (whose counts keep
// their lines in the first part of the file), one line "code hits" for each
// row with hits, in the order of the rows. Written only when one has hits,
// so the state of a month without those codes is what it always was.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "persist/state_sections.h"
#include "tally/counters.h"

int responses_on;

void note_responses_section()
{
    responses_on = 0;
    for (int r = RESPONSE_ROWS_OLD; r < RESPONSE_ROWS; r++)
        responses_on |= response[r].count != 0;
}

void write_responses_section(FILE *fp)
{
    for (int r = RESPONSE_ROWS_OLD; r < RESPONSE_ROWS; r++)
        if (response[r].count != 0)
            fprintf(fp, "%d %lu\n", resp_code_of_row(r), (unsigned long)response[r].count);
}

int read_responses_line(const char *line)
{
    int code;
    unsigned long hits;
    char again[64];
    if (sscanf(line, "%3d %10lu", &code, &hits) != 2 || hits > UINT32_MAX)
        return 1;
    int row = resp_row(code);
    snprintf(again, sizeof again, "%d %lu", code, hits);
    if (row < RESPONSE_ROWS_OLD || strcmp(again, line) != 0)
        return 1;  // not as written: a row of old, an unknown code, another spelling
    response[row].count = (uint32_t)hits;
    return 0;
}

void clear_responses_section()
{
    for (int r = RESPONSE_ROWS_OLD; r < RESPONSE_ROWS; r++)
        response[r].count = 0;
}
