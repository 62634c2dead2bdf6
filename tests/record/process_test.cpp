// tests/record/process_test.cpp -- dates, time bookkeeping with hour, day and
// month close, ignore lists, duplicates, groups and the counting of records.
#include <gtest/gtest.h>

#include "persist/history.h"

#include <string>

#include "base/settings.h"
#include "record/process.h"
#include "record/record_feed.h"
#include "tally/counters.h"
#include "tally/hashtab.h"
#include "tally/nlist.h"

// The last argument 0 asks for the plain entry of that name; the group tests pass 1 to find the
// entry of a pattern.
static hnode *month_site(const char *name) { return find_entry(sm_htab, name, 0); }
static unode *url_entry(const char *name) { return find_entry(um_htab, name, 0); }

// Five records over two days and three clock hours. The first record of day 24 closes day 23, so
// the figures of finished periods can be checked beside those of the day and hour still open.
TEST(ProcessRecord, CountsMonthDayAndHourFigures)
{
    start_records();
    const char *moz = "\"-\" \"Mozilla/4.04 [en] (X11; I; Linux)\"";
    feed_line(log_line("a.b.de", "23/Dec/1998:14:07:59", "/dir/index.html", "200", "1043", moz));
    feed_line(log_line("a.b.de", "23/Dec/1998:14:30:00", "/dir/", "200", "100",
                       "\"http://x.com/\" \"Lynx/2.8\""));
    feed_line(log_line("c.d.com", "23/Dec/1998:15:00:00", "/missing", "404", "50",
                       "\"-\" \"Lynx/2.8\""));
    feed_line(log_line("c.d.com", "24/Dec/1998:09:00:00", "/img.gif", "304", "-"));
    feed_line(log_line("e.f", "24/Dec/1998:09:10:00", "/dir/index.html", "200", "7"));

    EXPECT_EQ(t_hit, 5u);
    EXPECT_EQ(t_file, 3u);
    // 1043 + 100 + 50 + 7; the size "-" of the 304 adds nothing.
    EXPECT_EQ(t_xfer, 1200.0);
    // Day figures are indexed from zero, so day 23 is row 22. Hour figures use the hour itself.
    EXPECT_EQ(tm_hit[22], 3u);
    EXPECT_EQ(tm_hit[23], 2u);
    EXPECT_EQ(tm_file[22], 2u);
    EXPECT_EQ(tm_file[23], 1u);
    EXPECT_EQ(tm_xfer[22], 1193.0);
    EXPECT_EQ(tm_xfer[23], 7.0);
    EXPECT_EQ(th_hit[14], 2u);
    EXPECT_EQ(th_hit[15], 1u);
    EXPECT_EQ(th_hit[9], 2u);
    EXPECT_EQ(th_file[14], 2u);
    EXPECT_EQ(th_file[15], 0u);
    EXPECT_EQ(th_file[9], 1u);
    EXPECT_EQ(th_xfer[14], 1143.0);
    EXPECT_EQ(th_xfer[15], 50.0);
    EXPECT_EQ(th_xfer[9], 7.0);

    EXPECT_EQ(t_site, 3u);
    EXPECT_EQ(tm_site[22], 2u);  // day 23 closed with its distinct sites
    EXPECT_EQ(dt_site, 2u);      // day 24 still open
    EXPECT_EQ(t_url, 2u);        // /dir/ and /img.gif; the 404 is not a URL
    EXPECT_EQ(t_ref, 2u);
    EXPECT_EQ(t_agent, 2u);
    // The peak compares closed hours: hour 14 closed with two hits and hour 15 with one. Hour 9 is
    // still open and stands in ht_hit.
    EXPECT_EQ(mh_hit, 2u);       // hour 14 of day 23
    EXPECT_EQ(ht_hit, 2u);
    EXPECT_EQ(f_day, 23);
    EXPECT_EQ(l_day, 24);
    EXPECT_EQ(cur_year, 1998);
    EXPECT_EQ(cur_month, 12);
    EXPECT_EQ(cur_day, 24);
    EXPECT_EQ(cur_hour, 9);
    EXPECT_EQ(cur_min, 10);
    EXPECT_EQ(good_rec, 1);

    EXPECT_EQ(response[resp_row(200)].count, 3u);
    EXPECT_EQ(response[resp_row(304)].count, 1u);
    EXPECT_EQ(response[resp_row(404)].count, 1u);
    // Row 0 collects codes without a row of their own, so it must stay empty here.
    EXPECT_EQ(response[0].count, 0u);

    ASSERT_NE(url_entry("/dir/"), nullptr);
    // "/dir/index.html" is shortened to "/dir/" before it is counted, so three records meet in one
    // entry with 1043 + 100 + 7 bytes.
    EXPECT_EQ(url_entry("/dir/")->count, 3u);
    EXPECT_EQ(url_entry("/dir/")->xfer, 1150.0);
    EXPECT_EQ(url_entry("/missing"), nullptr);
    ASSERT_NE(month_site("c.d.com"), nullptr);
    EXPECT_EQ(month_site("c.d.com")->count, 2u);
    // Its two records were a 404 and a 304, which are hits but not files.
    EXPECT_EQ(month_site("c.d.com")->files, 0u);
    EXPECT_EQ(month_site("a.b.de")->files, 2u);
    EXPECT_EQ(find_entry(sd_htab, "a.b.de", 0), nullptr);  // the day's table was emptied
    ASSERT_NE(find_entry(rm_htab, "- (Direct Request)", 0), nullptr);
    EXPECT_EQ(find_entry(rm_htab, "- (Direct Request)", 0)->count, 2u);
    ASSERT_NE(find_entry(am_htab, "Lynx/2.8", 0), nullptr);
    EXPECT_EQ(find_entry(am_htab, "Lynx/2.8", 0)->count, 2u);
}

TEST(ProcessRecord, ResponseCodesFilesAndUrls)
{
    // The rows are written out as numbers, so a shift in the response table shows up here. A 304
    // counts as a URL but not as a file, a 206 as neither, and codes that are unknown or not
    // numbers fall into row 0. The record itself is a hit in every case.
    static const struct { const char *code; int row, hit_url, file; } cases[] = {
        {"200", 3, 1, 1}, {"304", 14, 1, 0}, {"404", 20, 0, 0}, {"206", 9, 0, 0},
        {"999", 0, 0, 0}, {"-", 0, 0, 0},    {"0", 0, 0, 0},    {"99", 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        start_records();
        ASSERT_EQ(feed_line(log_line("h", "01/Jan/1999:00:00:00", "/a", c.code, "10")), 1);
        EXPECT_EQ(t_hit, 1u);
        EXPECT_EQ(response[c.row].count, 1u);
        EXPECT_EQ(t_url, (uint32_t)c.hit_url);
        EXPECT_EQ(t_file, (uint32_t)c.file);
        EXPECT_EQ(th_file[0], (uint32_t)c.file);
        EXPECT_EQ(month_site("h")->files, (uint32_t)c.file);
    }
}

TEST(ProcessRecord, SizeOf64BitsKeptWhole)
{
    start_records();
    // The size lies above 4294967295, the largest 32-bit value. One 32-bit step on the way would
    // leave 705032704. A double holds the number exactly, so the sums can be compared for
    // equality.
    feed_line(log_line("h", "01/Jan/1999:00:00:00", "/big", "200", "5000000000"));
    EXPECT_EQ(log_rec.xfer_size, 5000000000ULL);
    EXPECT_EQ(t_xfer, 5e9);
    EXPECT_EQ(tm_xfer[0], 5e9);
    EXPECT_EQ(th_xfer[0], 5e9);
    EXPECT_EQ(url_entry("/big")->xfer, 5e9);
    EXPECT_EQ(month_site("h")->xfer, 5e9);
}

TEST(ProcessRecord, DatesReadAndValidated)
{
    static const struct { const char *date; int ok, day, hour; } cases[] = {
        {"[23/Dec/1998:14:07:59 -0500]", 1, 23, 14},
        {"[23/Dec/1998:24:07:59 -0500]", 1, 23, 0},   // hour 24 reads as 0
        {"[23/Dec/1998:-1:07:59 -0500]", 1, 23, 0},
        {"[31/Dec/0000:00:00:00 -0500]", 1, 31, 0},
        {"[23/Dec/9999:23:59:59 -0500]", 1, 23, 23},
        {"[01/Dec]", 1, 1, 0},                        // missing positions are no digits
        {"[23/Dec/1998:14:60:59 -0500]", 0, 0, 0},
        {"[23/Dec/1998:14:07:60 -0500]", 0, 0, 0},
        {"[23/Dec/1998:14:-1:00 -0500]", 0, 0, 0},
        {"[23/Dec/1998:14:07:-5 -0500]", 0, 0, 0},
        {"[00/Dec/1998:14:07:59 -0500]", 0, 0, 0},
        {"[32/Dec/1998:14:07:59 -0500]", 0, 0, 0},
        {"[23/dec/1998:14:07:59 -0500]", 0, 0, 0},
        {"[23/Dez/1998:14:07:59 -0500]", 0, 0, 0},
        {"[23/Dec/-001:14:07:59 -0500]", 0, 0, 0},
        {"[23/Dec/10000:14:07:59 -0500]", 0, 0, 0},
        {"[23/De]", 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date);
        start_records();
        // A long date first, so a short one shows whether old bytes are read.
        feed_line("x - - [28/Nov/1998:17:48:59 -0500] \"GET /\" 200 1\n");
        clear_month();
        reset_current_time();  // the next record begins a month, whatever its date
        std::string line = std::string("h - - ") + c.date + " \"GET /a HTTP/1.0\" 200 1\n";
        ASSERT_EQ(feed_line(line), 1);
        EXPECT_EQ(bad_rec, c.ok ? 0u : 1u);
        if (c.ok) {
            EXPECT_EQ(tm_hit[c.day - 1], 1u);
            EXPECT_EQ(th_hit[c.hour], 1u);
        } else {
            EXPECT_EQ(t_hit, 0u);
        }
    }
}

TEST(ProcessRecord, BadDateMessage)
{
    static const struct { int verbose, debug; const char *want; } cases[] = {
        {0, 1, ""},
        {1, 0, ""},  // counted only: the end of the run says how many
        {2, 0, "Error: Skipping record (bad date) (test.log:1)\n"},
        {1, 1, "Error: Skipping record (bad date) (test.log:1):\nh - - [00/Dec/1998:14:07:59 -0500] \"GET /\" 200 1\n\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.want);
        start_records();
        verbose = c.verbose;
        debug_mode = c.debug;
        testing::internal::CaptureStderr();
        feed_line("h - - [00/Dec/1998:14:07:59 -0500] \"GET /\" 200 1\n");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.want);
        EXPECT_EQ(bad_rec, 1u);
        EXPECT_EQ(good_rec, 0);
    }
}

// The third record closes December and is then counted itself, so each January figure must come
// from that record alone. The December records use other sites, URLs, referrers and agents, so an
// entry left behind would raise a node count.
TEST(ProcessRecord, MonthCloseStartsNewMonthFromEmptyTables)
{
    start_records();
    feed_line(log_line("a", "31/Dec/1998:23:59:58", "/x", "200", "5", "\"r\" \"ag\""));
    feed_line(log_line("b", "31/Dec/1998:23:59:59", "/y", "200", "5"));
    feed_line(log_line("c", "01/Jan/1999:00:00:00", "/z", "404", "7", "\"r2\" \"ag2\""));

    EXPECT_EQ(cur_month, 1);
    EXPECT_EQ(cur_year, 1999);
    EXPECT_EQ(f_day, 1);
    EXPECT_EQ(l_day, 1);
    EXPECT_EQ(t_hit, 1u);
    EXPECT_EQ(t_file, 0u);
    EXPECT_EQ(t_xfer, 7.0);
    EXPECT_EQ(t_site, 1u);
    // The new month's one record is a 404, which is a hit but no URL.
    EXPECT_EQ(t_url, 0u);
    EXPECT_EQ(t_ref, 1u);
    EXPECT_EQ(t_agent, 1u);
    // The only hour of January is still open. Its hit stands in ht_hit, and the peak has been
    // cleared of December's hour 23.
    EXPECT_EQ(mh_hit, 0u);
    EXPECT_EQ(ht_hit, 1u);
    EXPECT_EQ(dt_site, 1u);
    EXPECT_EQ(tm_hit[30], 0u);
    // Closing the month also closes day 31, which fills this row; it must be cleared after that,
    // not before.
    EXPECT_EQ(tm_site[30], 0u);
    EXPECT_EQ(th_hit[23], 0u);
    EXPECT_EQ(tm_hit[0], 1u);
    EXPECT_EQ(response[resp_row(200)].count, 0u);
    EXPECT_EQ(response[resp_row(404)].count, 1u);
    EXPECT_EQ(count_nodes(sm_htab), 1);
    EXPECT_EQ(count_nodes(sd_htab), 1);
    EXPECT_EQ(count_nodes(um_htab), 0);
    EXPECT_EQ(count_nodes(rm_htab), 1);
    EXPECT_EQ(count_nodes(am_htab), 1);
    EXPECT_NE(month_site("c"), nullptr);
}

TEST(ProcessRecord, LastDayBelongsToItsOwnMonth)
{
    start_records();
    feed_line(log_line("a", "10/Jan/1999:08:00:00", "/", "200", "1"));
    feed_line(log_line("a", "15/Jan/1999:08:00:00", "/", "200", "1"));
    EXPECT_EQ(f_day, 10);
    EXPECT_EQ(l_day, 15);
    feed_line(log_line("a", "20/Feb/1999:08:00:00", "/", "200", "1"));
    EXPECT_EQ(hist_fday[0], 10) << "January's page and history close at its own last day";
    EXPECT_EQ(hist_lday[0], 15);
    EXPECT_EQ(f_day, 20);
    EXPECT_EQ(l_day, 20);
    // An earlier day of the month: counted under it, the first day moves
    // back to it so that the daily table shows it, the last day stays.
    feed_line(log_line("a", "12/Feb/1999:08:00:00", "/", "200", "1"));
    EXPECT_EQ(f_day, 12);
    EXPECT_EQ(l_day, 20);
    EXPECT_EQ(tm_hit[11], 1u);
    EXPECT_EQ(cur_day, 20);
}

// The records share hour 14 on two days, three on the first and two on the second. The peak is the
// most hits in one hour of one day, 3, while th_hit adds that hour up over the days to 5. If a new
// day did not close the hour, the peak would come out as 5 too.
TEST(ProcessRecord, HourPeakIsOneClockHour)
{
    start_records();
    for (int i = 0; i < 3; i++)
        feed_line(log_line("a", "01/Mar/1999:14:0" + std::to_string(i) + ":00", "/", "200", "1"));
    feed_line(log_line("a", "02/Mar/1999:14:00:00", "/", "200", "1"));
    feed_line(log_line("a", "02/Mar/1999:14:30:00", "/", "200", "1"));
    EXPECT_EQ(ht_hit, 2u);  // the new day closed the old day's hour 14
    EXPECT_EQ(mh_hit, 3u);
    feed_line(log_line("a", "03/Mar/1999:10:00:00", "/", "200", "1"));
    EXPECT_EQ(mh_hit, 3u);
    EXPECT_EQ(th_hit[14], 5u);
}

// A request is logged when it ends and stamped with when it began, so real
// logs hold records a few seconds older than the one before them. At a month's
// end such a record used to begin the old month afresh, so that the next record
// closed it again and its page and history held only the late record.
TEST(ProcessRecord, LateRecordAtMonthsEndKeepsBothMonthsWhole)
{
    // June is closed by d with three records. Record e is two seconds older than d and stays in
    // July, so f finds July still current and nothing is closed a second time.
    start_records();
    feed_line(log_line("a", "30/Jun/2015:23:59:50", "/", "200", "1"));
    feed_line(log_line("b", "30/Jun/2015:23:59:55", "/", "200", "1"));
    feed_line(log_line("c", "30/Jun/2015:23:59:57", "/", "200", "1"));
    feed_line(log_line("d", "01/Jul/2015:00:00:01", "/", "200", "1"));
    feed_line(log_line("e", "30/Jun/2015:23:59:59", "/", "200", "1"));  // late
    feed_line(log_line("f", "01/Jul/2015:00:00:02", "/", "200", "1"));
    EXPECT_EQ(hist_month[5], 6);
    EXPECT_EQ(hist_hit[5], 3u) << "June's page and history keep June's records";
    EXPECT_EQ(cur_month, 7);
    EXPECT_EQ(t_hit, 3u) << "the late record is counted, at the current time";
    // The late record is counted under the day reached so far, July 1, and not under the June day
    // in its own stamp.
    EXPECT_EQ(tm_hit[0], 3u);
    EXPECT_EQ(t_site, 3u);
    EXPECT_EQ(f_day, 1);
    EXPECT_EQ(l_day, 1);
}

// An older record of the current month closes nothing and is counted under
// its own day and hour; its site counts among the current day's sites, its
// hit in the current hour's run.
TEST(ProcessRecord, OlderRecordOfTheMonthCountsUnderItsOwnDayAndHour)
{
    start_records();
    feed_line(log_line("a", "14/May/2015:23:59:50", "/", "200", "1"));
    feed_line(log_line("b", "14/May/2015:23:59:51", "/", "200", "1"));
    feed_line(log_line("c", "14/May/2015:23:59:52", "/", "200", "1"));
    feed_line(log_line("d", "15/May/2015:00:00:01", "/", "200", "1"));
    feed_line(log_line("a", "14/May/2015:23:59:59", "/", "200", "1"));  // late
    feed_line(log_line("e", "15/May/2015:00:00:02", "/", "200", "1"));
    EXPECT_EQ(tm_site[13], 3u) << "day 14 closed once, with its three sites";
    EXPECT_EQ(dt_site, 3u);  // d, a and e on day 15
    EXPECT_EQ(tm_hit[13], 4u);
    EXPECT_EQ(tm_hit[14], 2u);
    EXPECT_EQ(mh_hit, 3u) << "hour 23 of day 14 closed once";
    EXPECT_EQ(ht_hit, 3u);
    EXPECT_EQ(th_hit[23], 4u);
    EXPECT_EQ(th_hit[0], 2u);
    EXPECT_EQ(cur_day, 15);
    EXPECT_EQ(cur_sec, 2);
}

// The time only moves forward: an older record of the month, however far
// back, is counted under its own day and hour; one of the month before, at
// most an hour back, at the current time; one further back not at all.
TEST(ProcessRecord, TimeNeverMovesBack)
{
    static const struct {
        const char *older;
        int day, hour;  // where its hit is counted; 0 when it is left out
    } cases[] = {
        {"01/Feb/1999:12:30:00", 1, 12},  // the same second
        {"01/Feb/1999:11:29:59", 1, 11},
        {"01/Feb/1999:00:00:00", 1, 0},
        {"01/Feb/1999:12:29:59", 1, 12},
        {"31/Jan/1999:11:30:00", 0, 0},   // the month before, a day back
        {"01/Jan/1970:00:00:00", 0, 0},   // a clock not yet set
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.older);
        start_records();
        feed_line(log_line("a", "01/Feb/1999:12:30:00", "/", "200", "1"));
        feed_line(log_line("b", c.older, "/", "200", "1"));
        EXPECT_EQ(cur_month, 2);
        EXPECT_EQ(cur_hour, 12);
        EXPECT_EQ(cur_min, 30);
        EXPECT_EQ(t_hit, c.day != 0 ? 2u : 1u);
        EXPECT_EQ(ign_rec, c.day != 0 ? 0u : 1u);
        EXPECT_EQ(earlier_recs.count, c.day != 0 ? 0u : 1u);
        EXPECT_EQ(hist_hit[0], 0u) << "no month was closed";
        if (c.day != 0) {
            EXPECT_EQ(tm_hit[c.day - 1], c.day == 1 ? 2u : 1u);
            EXPECT_EQ(th_hit[c.hour], c.hour == 12 ? 2u : 1u);
        }
    }
    // Across a month's end: the month before is closed; up to an hour back
    // a record of it is counted at the current time.
    static const struct {
        const char *older;
        int counted;
    } ends[] = {
        {"31/Jan/1999:23:30:00", 1},  // exactly an hour back
        {"31/Jan/1999:23:59:59", 1},
        {"31/Jan/1999:23:29:59", 0},
        {"15/Jan/1999:12:00:00", 0},
    };
    for (const auto &c : ends) {
        SCOPED_TRACE(c.older);
        start_records();
        feed_line(log_line("a", "31/Jan/1999:23:00:00", "/", "200", "1"));
        feed_line(log_line("b", "01/Feb/1999:00:30:00", "/", "200", "1"));
        feed_line(log_line("c", c.older, "/", "200", "1"));
        EXPECT_EQ(hist_hit[0], 1u) << "January's page and history hold its own record";
        EXPECT_EQ(cur_month, 2);
        EXPECT_EQ(t_hit, c.counted ? 2u : 1u);
        EXPECT_EQ(tm_hit[0], c.counted ? 2u : 1u);
        EXPECT_EQ(th_hit[0], c.counted ? 2u : 1u);
        EXPECT_EQ(t_site, c.counted ? 2u : 1u);
        EXPECT_EQ(earlier_recs.count, c.counted ? 0u : 1u);
    }
}

// Records left out as of an earlier month are noted once: how many, where
// the first was, and the month being counted then.
TEST(ProcessRecord, EarlierRecordsAreNotedWithTheFirst)
{
    start_records();
    feed_line(log_line("a", "10/Jun/2015:08:00:00", "/", "200", "1"));
    feed_line(log_line("b", "01/Jan/1970:00:00:00", "/", "200", "1"));
    feed_line(log_line("c", "12/Jun/2015:08:00:00", "/", "200", "1"));
    feed_line(log_line("d", "30/May/2015:08:00:00", "/", "200", "1"));
    EXPECT_EQ(earlier_recs.count, 2u);
    EXPECT_STREQ(earlier_recs.log, "fed");
    EXPECT_EQ(earlier_recs.line, 2u);
    EXPECT_EQ(earlier_recs.year, 2015);
    EXPECT_EQ(earlier_recs.month, 6);
    EXPECT_EQ(t_hit, 2u);
    EXPECT_EQ(ign_rec, 2u);
    EXPECT_EQ(good_rec, 1);
}

// A month is the pair of year and month: the same month of another year
// begins a month, and the year before is then an earlier month.
TEST(ProcessRecord, SameMonthOfAnotherYearIsAnotherMonth)
{
    start_records();
    feed_line(log_line("a", "23/Dec/1998:10:00:00", "/", "200", "1"));
    feed_line(log_line("b", "24/Dec/1999:10:00:00", "/", "200", "1"));
    EXPECT_EQ(cur_year, 1999);
    EXPECT_EQ(hist_year[11], 1998);
    EXPECT_EQ(hist_hit[11], 1u);
    EXPECT_EQ(t_hit, 1u);
    EXPECT_EQ(f_day, 24);
    feed_line(log_line("c", "23/Dec/1998:11:00:00", "/", "200", "1"));
    EXPECT_EQ(t_hit, 1u);
    EXPECT_EQ(earlier_recs.count, 1u);
}

TEST(ProcessRecord, IgnoreListsDropRecordAfterTimeMoved)
{
    // The second record below matches the four patterns at once, but each case fills one list, so
    // a drop can be put down to that list. "spam.com" has no "*" and still matches inside the
    // longer referrer.
    static const struct { const char *name; nlist **list; const char *pattern; } cases[] = {
        {"site", &ignored_sites, "bot.*"},
        {"url", &ignored_urls, "/private/*"},
        {"agent", &ignored_agents, "Crawler*"},
        {"referrer", &ignored_refs, "spam.com"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        start_records();
        add_nlist(c.pattern, c.list);
        // Matches none of the patterns, so December has a counted record before the ignored one
        // arrives.
        feed_line(log_line("a.com", "31/Dec/1998:23:59:59", "/pub", "200", "5"));
        feed_line(log_line("bot.x.com", "01/Jan/1999:00:00:00", "/private/a", "200", "5",
                           "\"http://spam.com/\" \"Crawler/1.0\""));
        EXPECT_EQ(ign_rec, 1u);
        EXPECT_EQ(cur_month, 1);  // the ignored record closed December
        // The ignored record also sets the first day of the new month, though it adds to none of
        // its counts.
        EXPECT_EQ(f_day, 1);
        EXPECT_EQ(t_hit, 0u);
        EXPECT_EQ(t_site, 0u);
        EXPECT_EQ(dt_site, 0u);
        EXPECT_EQ(response[resp_row(200)].count, 0u);
        EXPECT_EQ(count_nodes(sm_htab), 0);
        EXPECT_EQ(count_nodes(rm_htab), 0);
    }
}

TEST(ProcessRecord, DuplicatesOfPreviousRunIgnoredUntilFirstNewer)
{
    start_records();
    // A restored month: December 1998 up to its last second.
    cur_year = 1998, cur_month = 12, cur_day = 31, cur_hour = 23, cur_min = 59, cur_sec = 59;
    // Figures as a restored month would hold them. They show whether later records add to that
    // month or start a new one.
    t_hit = 50;
    f_day = 1, l_day = 31;
    check_dup = 1;
    // Year, month, day, hour, minute and second in fixed widths, the same moment as the cur_
    // fields above. Records are checked against this stamp while check_dup is set.
    snprintf(cur_tstamp, sizeof cur_tstamp, "%s", "19981231235959");

    feed_line(log_line("a", "31/Dec/1998:23:59:58", "/", "200", "1"));
    // A stamp equal to the saved one still counts as a duplicate; a record has to be newer to
    // pass.
    feed_line(log_line("a", "31/Dec/1998:23:59:59", "/", "200", "1"));
    EXPECT_EQ(ign_rec, 2u);
    EXPECT_EQ(t_hit, 50u);
    // A duplicate is ignored, yet it marks that a usable record was seen.
    EXPECT_EQ(good_rec, 1);
    EXPECT_EQ(check_dup, 1);

    // The first newer record switches the check off for good and, being in January, also ends the
    // restored month.
    feed_line(log_line("b", "01/Jan/1999:00:00:00", "/", "200", "1"));
    EXPECT_EQ(check_dup, 0);
    EXPECT_EQ(t_hit, 1u);  // the restored month is over without being written again
    EXPECT_EQ(cur_month, 1);
    EXPECT_EQ(cur_year, 1999);
    EXPECT_EQ(f_day, 1);
    EXPECT_EQ(l_day, 1);

    feed_line(log_line("c", "01/Jan/1999:00:00:00", "/", "200", "1"));  // no check any more
    EXPECT_EQ(ign_rec, 2u);
    EXPECT_EQ(t_hit, 2u);
}

// Here the newer record falls into the restored hour 12. Nothing closes, so the totals go on from
// the restored ones: 50 becomes 51 hits, and 4 becomes 5 in the open hour.
TEST(ProcessRecord, NewerRecordContinuesRestoredMonth)
{
    start_records();
    cur_year = 1998, cur_month = 12, cur_day = 30, cur_hour = 12, cur_min = 0, cur_sec = 0;
    t_hit = 50;
    ht_hit = 4;
    f_day = 1, l_day = 30;
    check_dup = 1;
    snprintf(cur_tstamp, sizeof cur_tstamp, "%s", "19981230120000");
    feed_line(log_line("a", "30/Dec/1998:12:00:00", "/", "200", "1"));
    feed_line(log_line("a", "30/Dec/1998:12:30:00", "/", "200", "1"));
    EXPECT_EQ(ign_rec, 1u);
    EXPECT_EQ(t_hit, 51u);
    EXPECT_EQ(ht_hit, 5u);
    EXPECT_EQ(f_day, 1);
    EXPECT_EQ(l_day, 30);
}

TEST(ProcessRecord, GroupsCountedUnderFirstMatchingPattern)
{
    // The order matters: "/dir/a.html" and "/dir/b.html" match both URL patterns and go to the
    // first one, so "/d*" is left with "/dx". Added the other way round, "/d*" would take all
    // three.
    start_records();
    add_nlist("/dir/*", &group_urls);
    add_nlist("/d*", &group_urls);
    add_nlist("*.de", &group_sites);
    add_nlist("-", &group_refs);
    add_nlist("Lynx*", &group_agents);
    feed_line(log_line("a.b.de", "23/Dec/1998:14:00:00", "/dir/a.html", "404", "10",
                       "\"-\" \"Lynx/2.8\""));
    feed_line(log_line("c.b.de", "23/Dec/1998:14:00:01", "/dir/b.html", "200", "20",
                       "\"-\" \"Lynx/2.7\""));
    feed_line(log_line("x.com", "23/Dec/1998:14:00:02", "/dx", "200", "30"));

    // Groups do not change the distinct counts.
    EXPECT_EQ(t_site, 3u);
    // "/dir/b.html" and "/dx". The 404 for "/dir/a.html" makes no URL entry, though its group
    // counts it below.
    EXPECT_EQ(t_url, 2u);
    EXPECT_EQ(t_ref, 1u);
    EXPECT_EQ(t_agent, 2u);

    unode *dir = find_entry(um_htab, "/dir/*", 1);
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(dir->count, 2u);  // the 404 too: groups take every code
    EXPECT_EQ(dir->xfer, 30.0);
    ASSERT_NE(find_entry(um_htab, "/d*", 1), nullptr);
    EXPECT_EQ(find_entry(um_htab, "/d*", 1)->count, 1u);

    hnode *de = find_entry(sm_htab, "*.de", 1);
    ASSERT_NE(de, nullptr);
    EXPECT_EQ(de->count, 2u);
    // Both .de records count as hits of the group, but the 404 is no file.
    EXPECT_EQ(de->files, 1u);
    EXPECT_EQ(find_entry(sd_htab, "*.de", 1), nullptr);  // month table only

    EXPECT_EQ(find_entry(am_htab, "Lynx*", 1)->count, 2u);
    int ref_groups = 0;
    // The referrer table rewrites "-", so the group is not looked up by the pattern's name. The
    // walk adds up the entries flagged as groups, which gives the two "-" records.
    for (rnode *const &head : rm_htab.bucket)
        for (rnode *r = head; r != nullptr; r = r->next)
            if (r->flag == NODE_GROUP) ref_groups += (int)r->count;
    EXPECT_EQ(ref_groups, 2);
    // The pattern in the list is untouched by the referrer table's rewriting.
    EXPECT_STREQ(group_refs->string, "-");
    // The length must still fit the string; rewriting the list's own text would break that pair
    // for the next match.
    EXPECT_EQ(group_refs->len, 1u);
}

TEST(ProcessRecord, ReferrersAndAgentsOffStillCountGroups)
{
    start_records();
    // Zero switches off the plain entries for referrers and agents. Both are set after
    // start_records() so that the set-up cannot replace them.
    ntop_refs = 0;
    ntop_agents = 0;
    add_nlist("*x.com/", &group_refs);
    add_nlist("Lynx*", &group_agents);
    feed_line(log_line("a", "23/Dec/1998:14:00:00", "/", "200", "1",
                       "\"http://x.com/\" \"Lynx/2.8\""));
    EXPECT_EQ(t_ref, 0u);
    EXPECT_EQ(t_agent, 0u);
    EXPECT_EQ(find_entry(rm_htab, "http://x.com/", 0), nullptr);
    // The group entry exists without any plain entry beside it, so matching patterns does not
    // depend on the entry having been stored.
    ASSERT_NE(find_entry(rm_htab, "*x.com/", 1), nullptr);
    EXPECT_EQ(find_entry(rm_htab, "*x.com/", 1)->count, 1u);
    EXPECT_EQ(find_entry(am_htab, "Lynx/2.8", 0), nullptr);
    ASSERT_NE(find_entry(am_htab, "Lynx*", 1), nullptr);
}
