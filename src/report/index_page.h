// report/index_page.h -- the main index page.
#pragma once

// Writes usage.gif and index.html from the history. 0 = written, 1 = failed.
int write_main_index();
// First month of the twelve-month graph: the one after the latest month held.
int index_first_month();
// Slot of the latest month: the highest month of the latest year held. The
// index lists the slots from there back, wrapping from 0 to 11.
int index_latest_slot();
// 1 when slot s has a row on the index: a month that was filled.
int index_slot_listed(int s);
// The modern index page (modern_index.cpp), written instead of the classic
// one with ReportStyle modern; 0 = written, 1 = not (reported).
int write_modern_index();
