// report/numbers.h -- numbers as the modern pages show them: counts with the
// thousands separator of the page's language, shares in per cent with one
// decimal, sizes in KB, MB or GB (1024 bytes a step) as fits. The marks and
// units come from the catalogue (msg_num_group, msg_num_point, msg_unit_*).
// Each returns its text by value, so several can stand in one printf call.
#pragma once

enum { NUMBER_TEXT_SIZE = 48 };

struct number_text {
    char s[NUMBER_TEXT_SIZE];
};

// "1,234,567" in English, "1.234.567" in German.
number_text count_text(unsigned long long v);
// The share of v in t, "12.5%" ("12,5%"); "0.0%" when t is 0.
number_text share_text(double v, double t);
// A size given in bytes: "512.0 KB", "12.3 MB", "1,234.5 GB". The unit is the
// largest whose figure, rounded to one decimal, is below 1024; a figure
// that is no number or below 0 (a damaged state) shows as 0.
number_text size_text(double bytes);
// A figure with one decimal, grouped: "1,234.5".
number_text decimal_text(double v);
