// config/values.cpp -- turning a configuration value into a setting's value.
// Exports save_opt(); the number and yes/no readers are in values.h.
#include "config/values.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "config/config.h"

// Every copy is also kept on this chain. A setting given again takes a new
// copy and the old one is never freed (the setting may as well point at an
// option's argument), so the chain keeps replaced values reachable until the
// process ends instead of leaving them as leaks.
struct kept_value {
    kept_value *next;
    char *text;
};
static kept_value *kept_values;

char *save_opt(const char *text)
{
    size_t len = strlen(text);
    char *copy = (char *)malloc(len + 1);
    if (copy == nullptr)
        return nullptr;
    kept_value *k = (kept_value *)malloc(sizeof *k);
    if (k == nullptr) {
        free(copy);
        return nullptr;
    }
    memcpy(copy, text, len + 1);
    k->next = kept_values;
    k->text = copy;
    kept_values = k;
    return copy;
}

int is_conf_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

int read_number(const char *text, int lo, int hi, int *n)
{
    const char *p = text;
    int neg = 0;
    if (*p == '+' || *p == '-')
        neg = *p++ == '-';
    if (*p < '0' || *p > '9')
        return 1;
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        v = v * 10 + (*p - '0');
        if (v > (long long)INT_MAX + 1)
            return 1;  // far out of any range; no overflow further on
    }
    if (*p != '\0')
        return 1;
    if (neg)
        v = -v;
    if (v < lo || v > hi)
        return 1;
    *n = (int)v;
    return 0;
}

int read_switch(const char *value)
{
    static const struct {
        const char *word;
        int on;
    } words[] = {
        {"yes", 1}, {"on", 1}, {"true", 1}, {"1", 1},
        {"no", 0},  {"off", 0}, {"false", 0}, {"0", 0},
    };
    for (const auto &w : words)
        if (strcasecmp(value, w.word) == 0)
            return w.on;
    return -1;
}
