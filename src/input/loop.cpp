// input/loop.cpp -- placeholder
#include "input/loop.h"
void record_loop(log_reader *) {}
