// input/parser.cpp -- placeholder
#include "input/logrec.h"
log_struct log_rec;
char buffer[LINE_SIZE];
char tmp_buf[LINE_SIZE];
size_t tmp_buf_len, buffer_len;
void fmt_logrec() {}
int parse_record() { return 0; }
char *unescape(char *str) { return str; }
int from_hex(char) { return 0; }
