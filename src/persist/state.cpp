// persist/state.cpp -- placeholder until the state file exists.
#include "persist/state.h"

void save_state() {}
void restore_state() {}
