// input/reader.cpp -- placeholder
#include "input/reader.h"
log_reader *open_log(const char *) { return nullptr; }
size_t read_part(log_reader *, const char **, size_t) { return 0; }
int log_damaged(const log_reader *) { return 0; }
void close_log(log_reader *) {}
double log_progress(const log_reader *) { return -1; }
