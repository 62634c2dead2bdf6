// tests/geo/geo_reader_test.cpp -- the country of a numeric address from
// either kind of database, told apart by content; files that are damaged,
// foreign or missing; the first existing of the usual places.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/stat.h>

#include <string>

#include "geo/geo.h"
#include "geo/geo_fixture.h"
#include "support/in_child.h"
#include "support/run_program.h"

namespace {

struct lookup_case {
    const char *name;
    const char *want;  // "" when geo_country must not place it
};

// The same answers from both fixtures (see geo_fixture.h for what they hold).
const lookup_case lookups[] = {
    {"192.0.2.1", "DE"},
    {"192.0.2.255", "DE"},
    {"198.51.100.1", "RS"},
    {"198.51.100.200", "AP"},   // handed on as it is; the country table has no row for it
    {"203.0.113.77", "GB"},     // in the MaxMind DB only as the registered country
    {"2001:db8:1::5", "FR"},
    {"2001:DB8:1:0:0:0:0:9", "FR"},
    {"2001:db8:2::1", "EU"},
    {"::ffff:192.0.2.9", "DE"},  // an IPv4 address written as IPv6
    {"2001:db8:3::1", ""},      // a network without a country
    {"2001:db8:9::1", ""},      // not in the database
    {"198.18.0.1", ""},
    {"10.0.0.1", ""},
    // not numeric addresses as a log writes them: they stay names
    {"192.0.2", ""},
    {"192.0.2.1.", ""},
    {"192.0.2.01", ""},
    {"192.0.2.1 ", ""},
    {"fe80::1%eth0", ""},
    {"[2001:db8:1::5]", ""},
    {"www.example.de", ""},
    {"host:80", ""},
    {"", ""},
};

void expect_lookups(const char *what)
{
    for (const lookup_case &c : lookups) {
        SCOPED_TRACE(std::string(what) + " " + c.name);
        char code[GEO_CODE_SIZE] = "??";
        int found = geo_country(c.name, code);
        EXPECT_EQ(found, c.want[0] != '\0');
        EXPECT_STREQ(code, found ? c.want : "??");  // untouched when not found
    }
}

struct GeoReader : testing::Test {
    temp_dir dir;
    std::string loc_path = dir.path + "/location.db";
    void SetUp() override { ASSERT_EQ(write_loc_fixture(loc_path), 0); }
    void TearDown() override { geo_close(); }
};

TEST_F(GeoReader, BothFormatsPlaceIPv4AndIPv6)
{
    static const struct { const char *what; bool mmdb; } formats[] = {{"libloc", false}, {"mmdb", true}};
    for (const auto &f : formats) {
        std::string path = f.mmdb ? mmdb_fixture_path() : loc_path;
        ASSERT_EQ(geo_open(path.c_str()), GEO_OK) << path;
        EXPECT_EQ(geo_ready(), 1);
        expect_lookups(f.what);
        geo_close();
        EXPECT_EQ(geo_ready(), 0);
    }
}

void *lookups_in_thread(void *)
{
    for (int round = 0; round < 200; round++)
        expect_lookups("thread");
    return nullptr;
}

// A MaxMind DB answers threads that look up at once, each as one thread
// would; a libloc database is asked by one thread at a time.
TEST_F(GeoReader, MaxMindLookupsFromSeveralThreadsAtOnce)
{
    EXPECT_EQ(geo_lookups_in_threads(), 0) << "no database";
    ASSERT_EQ(geo_open(loc_path.c_str()), GEO_OK);
    EXPECT_EQ(geo_lookups_in_threads(), 0) << "libloc";
    geo_close();
    ASSERT_EQ(geo_open(mmdb_fixture_path().c_str()), GEO_OK);
    ASSERT_EQ(geo_lookups_in_threads(), 1);
    pthread_t t[3];
    for (pthread_t &th : t)
        ASSERT_EQ(pthread_create(&th, nullptr, lookups_in_thread, nullptr), 0);
    lookups_in_thread(nullptr);
    for (pthread_t &th : t)
        pthread_join(th, nullptr);
}

// A dual-stack server logs its IPv4 clients as ::ffff:a.b.c.d. That is an
// IPv4 address, and it is placed as one: also by a database of IPv4 only,
// which refuses any IPv6 lookup, and by one without IPv6 aliases.
TEST_F(GeoReader, MappedIPv4IsPlacedByAnIPv4OnlyDatabase)
{
    ASSERT_EQ(geo_open(mmdb_v4_fixture_path().c_str()), GEO_OK);
    static const lookup_case cases[] = {
        {"192.0.2.9", "DE"},
        {"::ffff:192.0.2.9", "DE"},
        {"::FFFF:203.0.113.77", "GB"},
        {"::ffff:c000:209", "DE"},  // the same address in hexadecimal
        {"2001:db8:1::5", ""},      // IPv6 proper: not in an IPv4 database
        {"::192.0.2.9", ""},        // not the mapped form
    };
    for (const lookup_case &c : cases) {
        SCOPED_TRACE(c.name);
        char code[GEO_CODE_SIZE] = "??";
        int found = geo_country(c.name, code);
        EXPECT_EQ(found, c.want[0] != '\0');
        EXPECT_STREQ(code, found ? c.want : "??");
    }
}

TEST_F(GeoReader, FormatComesFromTheContentNotTheName)
{
    // Each database under the other's usual name.
    std::string loc_as_mmdb = dir.path + "/GeoLite2-Country.mmdb";
    std::string mmdb_as_loc = dir.path + "/database.db";
    write_file(loc_as_mmdb, read_file(loc_path));
    write_file(mmdb_as_loc, read_file(mmdb_fixture_path()));
    for (const std::string &path : {loc_as_mmdb, mmdb_as_loc}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(geo_open(path.c_str()), GEO_OK);
        char code[GEO_CODE_SIZE] = "";
        EXPECT_EQ(geo_country("2001:db8:1::5", code), 1);
        EXPECT_STREQ(code, "FR");
    }
}

TEST_F(GeoReader, UnusableFilesAreToldApartAndLeaveNoDatabaseOpen)
{
    const std::string loc = read_file(loc_path);
    const std::string mmdb = read_file(mmdb_fixture_path());
    const std::string marker = "\xAB\xCD\xEF" "MaxMind.com";
    const size_t meta = mmdb.rfind(marker);
    ASSERT_NE(meta, std::string::npos);
    std::string loc_v9 = loc;
    loc_v9[7] = 9;  // a version this libloc does not know

    static const std::string missing = "no-such.db";
    const struct { const char *what; std::string bytes; geo_status want; } cases[] = {
        {"empty file", "", GEO_NOT_DB},
        {"text file", "192.0.2.0/24 DE\n", GEO_NOT_DB},
        {"gzip file", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8), GEO_NOT_DB},
        {"libloc magic alone", "LOCDBXX\x01", GEO_DAMAGED},
        {"libloc cut after its header", loc.substr(0, 4300), GEO_DAMAGED},
        {"libloc cut in the middle", loc.substr(0, loc.size() / 2), GEO_DAMAGED},
        {"libloc of an unknown version", loc_v9, GEO_DAMAGED},
        {"mmdb with its metadata cut", mmdb.substr(0, meta + marker.size() + 8), GEO_DAMAGED},
        {"mmdb metadata without the tree", mmdb.substr(meta), GEO_DAMAGED},
        {"mmdb marker in a text file", "hello\n" + marker + "\n", GEO_DAMAGED},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir.path + "/bad.db";
        write_file(path, c.bytes);
        ASSERT_EQ(geo_open(loc_path.c_str()), GEO_OK);  // a good one first: a failed open closes it
        EXPECT_EQ(geo_open(path.c_str()), c.want);
        EXPECT_EQ(geo_ready(), 0);
        char code[GEO_CODE_SIZE] = "";
        EXPECT_EQ(geo_country("192.0.2.1", code), 0);
    }
    EXPECT_EQ(geo_open((dir.path + "/" + missing).c_str()), GEO_NO_FILE);
    EXPECT_EQ(geo_open(dir.path.c_str()), GEO_NO_FILE);  // a directory
    EXPECT_EQ(geo_open(nullptr), GEO_NO_FILE);
    EXPECT_EQ(geo_ready(), 0);
}

// A FIFO named by mistake has no writer: opening it to look at its content
// must not wait for one. The open runs in a child with an alarm, so that a
// hang fails the test instead of stopping it.
TEST_F(GeoReader, FifoIsRefusedWithoutWaiting)
{
    std::string fifo = dir.path + "/location.db.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int st = exit_status_in_child(10, [&] {
        return geo_open(fifo.c_str()) == GEO_NO_FILE && geo_ready() == 0 ? 0 : 1;
    });
    EXPECT_EQ(st, 0) << (st == -1 ? "the open waited for a writer" : "not refused as no file");
}

TEST_F(GeoReader, NothingIsPlacedWhileNoDatabaseIsOpen)
{
    char code[GEO_CODE_SIZE] = "??";
    EXPECT_EQ(geo_country("192.0.2.1", code), 0);
    EXPECT_STREQ(code, "??");
    geo_close();  // closing twice is harmless
    EXPECT_EQ(geo_ready(), 0);
}

TEST_F(GeoReader, FirstExistingOfTheUsualPlaces)
{
    std::string sub = dir.path + "/sub";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    std::string none = dir.path + "/none.db";
    const char *const some[] = {none.c_str(), sub.c_str(), nullptr, loc_path.c_str()};
    EXPECT_EQ(geo_first_existing(some, 4), loc_path.c_str());  // a directory is passed over
    EXPECT_EQ(geo_first_existing(some, 3), nullptr);
    EXPECT_EQ(geo_first_existing(some, 0), nullptr);
    // Debian's packaged snapshot is the last resort.
    ASSERT_GT(geo_auto_count, 0u);
    EXPECT_STREQ(geo_auto_paths[geo_auto_count - 1], "/usr/share/libloc-location/location.db");
}

} // namespace
