// fuzz/fuzz_state.cpp -- arbitrary bytes as the incremental state file.
// restore_state reads it into the counters and tables; save_state then
// writes what was restored, and the month is cleared for the next input.
#include "base/settings.h"
#include "driver/reset.h"
#include "fuzz_input_file.h"
#include "persist/state.h"
#include "tally/counters.h"
#include "tally/hashtab.h"
#include "tally/nlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    reset_settings();
    reset_lists();
    reset_run();
    verbose = 0;
    fuzz_file f;
    if (fuzz_file_write(&f, "statmill.current", data, size) == 0) {
        state_fname = f.path.c_str();
        restore_state();
        save_state();
    }
    fuzz_file_remove(&f);
    clear_month();
    return 0;
}
