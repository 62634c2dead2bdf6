// tests/input/sample_log_test.cpp -- the 10,000-line sample log through the
// reader, the record loop and the record processing, checked against counts
// made independently of this program. Skipped when the sample is not there;
// STATMILL_SHARED_DATA names another folder that holds it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "driver/logs.h"
#include "input/reader.h"
#include "record/record_feed.h"

TEST(SampleLog, TotalsMatchIndependentCounts)
{
    const char *dir = getenv("STATMILL_SHARED_DATA");
    std::string path = std::string(dir ? dir : SHARED_DATA_DIR) + "/apache_access_2015.log";
    if (access(path.c_str(), R_OK) != 0)
        GTEST_SKIP() << path << " is not there";

    start_records();
    log_reader *r = open_log(path.c_str());
    ASSERT_NE(r, nullptr);
    read_log(r);
    EXPECT_EQ(log_damaged(r), 0);
    close_log(r);

    EXPECT_EQ(total_rec, 10000u);
    EXPECT_EQ(bad_rec, 0u);
    EXPECT_EQ(ign_rec, 0u);
    EXPECT_EQ(t_hit, 10000u);
    EXPECT_EQ(cur_month, 5);
    EXPECT_EQ(cur_year, 2015);
    EXPECT_EQ(f_day, 17);
    EXPECT_EQ(l_day, 20);
    static const uint32_t per_day[] = {1632, 2893, 2896, 2579};
    for (int d = 0; d < 4; d++)
        EXPECT_EQ(tm_hit[16 + d], per_day[d]) << "day " << 17 + d;
    static const struct { int code; uint32_t n; } codes[] = {
        {200, 9126}, {304, 445}, {404, 213}, {301, 164}, {206, 45}, {500, 3}, {416, 2}, {403, 2},
    };
    uint32_t listed = 0;
    for (const auto &c : codes) {
        EXPECT_EQ(response[resp_row(c.code)].count, c.n) << "code " << c.code;
        listed += c.n;
    }
    EXPECT_EQ(listed, t_hit);
    EXPECT_EQ(t_file, 9126u);
    EXPECT_EQ(t_site, 1753u);
    EXPECT_EQ(count_nodes(sm_htab), 1753);
}
