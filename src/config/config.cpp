// config/config.cpp -- placeholder until the configuration reader exists.
#include "config/config.h"

void get_config(const char *) {}
void apply_config_line(const char *, const char *, unsigned long) {}
