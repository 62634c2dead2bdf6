// config/values.h -- readers of configuration values, for the keyword code.
#pragma once

// 1 for the white space that surrounds a keyword's value: blank, tab,
// carriage return, vertical tab, form feed.
int is_conf_space(char c);
// A switch's value: 1 for yes, on, true or 1, 0 for no, off, false or 0,
// each in any case; -1 for anything else.
int read_switch(const char *value);
