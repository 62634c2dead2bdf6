// driver/run.cpp -- placeholder
#include "driver/run.h"
int run(int, char **) { return 0; }
void month_close() {}
int end_of_run() { return 0; }
