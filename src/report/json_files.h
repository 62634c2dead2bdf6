// report/json_files.h -- the JSON copies of the pages: usage_YYYYMM.json for
// each month written (month_json.cpp) and index.json for the twelve months
// (index_json.cpp). Their shape is doc/report.schema.json; JSON_VERSION is
// its version, raised whenever a member changes its meaning or goes away.
#pragma once

#include "report/json_out.h"

enum { JSON_VERSION = 1 };

// The members every file begins with: version, program, generated (the
// time of generation, as on the pages, in UTC), host, title.
void json_document_head(json_out *j);
// Writes index.json from the history; 0 = written, 1 = not (reported).
int write_index_json();
