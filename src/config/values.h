// config/values.h -- readers of configuration values, for the keyword code.
#pragma once

// 1 for the white space that surrounds a keyword's value: blank, tab,
// carriage return, vertical tab, form feed.
int is_conf_space(char c);
// The leading decimal number of s the way atoi reads it: white space, an
// optional sign, digits; no digits give 0. Saturates at INT_MIN and INT_MAX.
int conf_number(const char *s);
// 1 unless the value begins with a lower-case "n".
int conf_off_by_n(const char *value);
// 1 only when the value begins with a lower-case "y".
int conf_on_by_y(const char *value);
