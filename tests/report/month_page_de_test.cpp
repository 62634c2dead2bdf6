// tests/report/month_page_de_test.cpp -- the monthly page of the German build,
// compared whole: frame, link bar, totals and the daily and hourly tables in
// the German texts and their code page 850 bytes.
#include <gtest/gtest.h>

#include "report/month_page.h"
#include "report/report_support.h"

TEST(MonthPageGerman, WholePageAsWritten)
{
    reset_report_globals(march_epoch);
    fill_march_1999();
    verbose = 1;
    in_temp_dir tmp;
    EXPECT_EQ(write_month_html(), 0);
    EXPECT_EQ(read_file("usage_0399.html"), fixture("report/month_0399_de.html"));
}
