// tests/report/modern_text_de_test.cpp -- the German marks of the modern
// pages' numbers: a point between thousands, a comma before the decimal,
// "kB" for kilobytes.
#include <gtest/gtest.h>

#include "report/numbers.h"

TEST(ModernNumbersGerman, MarksOfTheLanguage)
{
    EXPECT_STREQ(count_text(1234567).s, "1.234.567");
    EXPECT_STREQ(count_text(999).s, "999");
    EXPECT_STREQ(share_text(1, 8).s, "12,5%");
    EXPECT_STREQ(size_text(512).s, "0,5 kB");
    EXPECT_STREQ(size_text(12.3 * 1048576).s, "12,3 MB");
    EXPECT_STREQ(size_text(1024.0 * 1073741824).s, "1.024,0 GB");
}
