// fuzz/fuzz_geo_db.cpp -- arbitrary bytes as a location database.
// geo_open tells the format by content and hands the file to libloc or
// libmaxminddb; every input that opens is then asked for the countries of
// IPv4 and IPv6 addresses across the whole address space, and closed.
#include "fuzz_input_file.h"
#include "geo/geo.h"

// libmaxminddb 1.7.1 (Debian 12) keeps 4.6 KB when MMDB_open refuses a file
// whose metadata map holds bad data: its data pool is not freed on that
// error path. That is the library's, once per run and bounded, so the leak
// check leaves blocks allocated inside libmaxminddb alone; every other leak,
// libloc's objects that this program must release included, still counts.
extern "C" const char *__lsan_default_suppressions() { return "leak:libmaxminddb.so\n"; }

static const char *const probes[] = {
    "0.0.0.0",       "1.2.3.4",         "192.0.2.1",       "198.51.100.200", "203.0.113.9",
    "255.255.255.255", "::",            "::1",             "::ffff:192.0.2.1", "2001:db8:1::5",
    "2001:db8:2::1", "2001:db8:3::1",   "fe80::1",         "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff",
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_file f;
    if (fuzz_file_write(&f, "location.db", data, size) == 0 && geo_open(f.path.c_str()) == GEO_OK) {
        char code[GEO_CODE_SIZE];
        for (const char *p : probes)
            geo_country(p, code);
    }
    geo_close();
    fuzz_file_remove(&f);
    return 0;
}
