// driver/cleanup.cpp -- placeholder
#include "driver/cleanup.h"
void clean_record() {}
void mangle_agent_text(const char *, int, char *out) { out[0] = '\0'; }
