// input/unescape.cpp -- decoding of %-escapes of printable characters.
#include <cstring>

#include "input/logrec.h"

int from_hex(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

// Only "%" followed by 2..7 starts an escape; both characters after the "%"
// are consumed whatever the second is. Values outside 32..126 become "_".
// Escapes of control characters and of bytes above 127 stay as they are.
size_t unescape_len(char *str, size_t len)
{
    char *in = (char *)memchr(str, '%', len), *out = in;  // nothing moves before the first "%"
    if (in == nullptr)
        return len;
    while (*in) {
        if (in[0] == '%' && in[1] >= '2' && in[1] <= '7') {
            int v = (in[1] - '0') * 16;
            if (in[2] == '\0') {
                *out++ = (char)(v < 32 || v > 126 ? '_' : v);
                break;
            }
            v += from_hex(in[2]);
            *out++ = (char)(v < 32 || v > 126 ? '_' : v);
            in += 3;
        } else {
            *out++ = *in++;
        }
    }
    *out = '\0';
    return (size_t)(out - str);
}

char *unescape(char *str)
{
    if (str != nullptr)
        unescape_len(str, strlen(str));
    return str;
}
