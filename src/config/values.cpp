// config/values.cpp -- turning a configuration value into a setting's value.
// Exports save_opt(); the number and yes/no readers are in values.h.
#include "config/values.h"

#include <climits>
#include <cstdlib>
#include <cstring>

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

int conf_number(const char *s)
{
    while (is_conf_space(*s))
        s++;
    int neg = 0;
    if (*s == '+' || *s == '-')
        neg = *s++ == '-';
    // gather as a negative number, so INT_MIN fits; a longer number saturates
    long long n = 0;
    for (; *s >= '0' && *s <= '9'; s++) {
        n = n * 10 - (*s - '0');
        if (n < (long long)INT_MIN)
            n = (long long)INT_MIN - 1;
    }
    if (!neg)
        return n < -(long long)INT_MAX ? INT_MAX : (int)-n;
    return n < (long long)INT_MIN ? INT_MIN : (int)n;
}

int conf_off_by_n(const char *value)
{
    return value[0] == 'n' ? 0 : 1;
}

int conf_on_by_y(const char *value)
{
    return value[0] == 'y' ? 1 : 0;
}
