// geo/address.cpp -- numeric addresses among site names, and the two-letter
// codes the databases hand back.
#include <arpa/inet.h>

#include <cstring>

#include "geo/geo_readers.h"

// inet_pton takes only the plain forms: four decimal parts for IPv4 (no
// leading zeros, no shorter forms such as "10.1"), and IPv6 with colons,
// optionally ending in a dotted IPv4 part. A zone ("fe80::1%eth0") or
// brackets are not part of an address as a log gives it, so such names stay
// names.
int parse_numeric_addr(const char *name, geo_addr *a)
{
    if (name == nullptr)
        return 0;
    if (name[0] >= '0' && name[0] <= '9' && inet_pton(AF_INET, name, &a->v4) == 1) {
        a->family = AF_INET;
        memset(&a->v6, 0, sizeof a->v6);
        a->v6.s6_addr[10] = 0xff;
        a->v6.s6_addr[11] = 0xff;
        memcpy(&a->v6.s6_addr[12], &a->v4, 4);
        return 1;
    }
    if (strchr(name, ':') != nullptr && inet_pton(AF_INET6, name, &a->v6) == 1) {
        // ::ffff:a.b.c.d, as dual-stack servers log their IPv4 clients, is
        // an IPv4 address: asked as IPv6, a MaxMind DB of IPv4 only, or one
        // without IPv6 aliases of its IPv4 networks, would not know it.
        a->family = IN6_IS_ADDR_V4MAPPED(&a->v6) ? AF_INET : AF_INET6;
        memset(&a->v4, 0, sizeof a->v4);
        if (a->family == AF_INET)
            memcpy(&a->v4, &a->v6.s6_addr[12], 4);
        return 1;
    }
    return 0;
}

int take_country_code(const char *text, size_t len, char code[GEO_CODE_SIZE])
{
    if (text == nullptr || len != 2)
        return 0;
    for (size_t i = 0; i < 2; i++) {
        char c = text[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return 0;
    }
    code[0] = text[0];
    code[1] = text[1];
    code[2] = '\0';
    return 1;
}
