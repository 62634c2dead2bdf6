// fuzz/fuzz_config.cpp -- arbitrary bytes as a whole configuration file.
// The bytes are read through a memory stream, so no file is written per input.
#include <cstdint>
#include <cstdio>

#include "base/settings.h"
#include "config/config.h"
#include "tally/nlist.h"

// Text settings are copied and never freed, by design; their copies are no
// finding. These come from the sanitizer runtime when one is linked in.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    FILE *fp = fmemopen((void *)data, size, "r");
    if (fp == nullptr)
        return 0;
    reset_settings();
    reset_lists();
    verbose = 0;  // keep warnings off the fuzzer's console; keyword warnings still show
    if (__lsan_disable)
        __lsan_disable();
    read_config_lines(fp, "fuzz.conf");
    if (__lsan_enable)
        __lsan_enable();
    fclose(fp);
    reset_lists();
    return 0;
}
