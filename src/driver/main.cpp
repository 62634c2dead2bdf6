// driver/main.cpp -- the entry point; run() owns the whole program.
#include "driver/run.h"

int main(int argc, char **argv) { return run(argc, argv); }
