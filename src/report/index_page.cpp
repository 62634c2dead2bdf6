// report/index_page.cpp -- placeholder until the index page exists.
#include "report/index_page.h"

int write_main_index() { return 0; }
