// report/index_page.h -- the main index page.
#pragma once

// Writes usage.gif and index.html from the history. 0 = written, 1 = failed.
int write_main_index();
// First month of the twelve-month graph: the one after the latest month held.
int index_first_month();
