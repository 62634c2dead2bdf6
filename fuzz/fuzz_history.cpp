// fuzz/fuzz_history.cpp -- arbitrary bytes as the history file.
// The file goes through get_history; the first line also goes straight into
// read_history_line, as the reader hands it over.
#include <cstring>

#include "base/settings.h"
#include "fuzz_input_file.h"
#include "persist/fields.h"
#include "persist/history.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    reset_settings();
    verbose = 0;
    fuzz_file f;
    if (fuzz_file_write(&f, "statmill.hist", data, size) == 0) {
        hist_fname = f.path.c_str();
        get_history();
        for (int i = 0; i < 12; i++)
            (void)hist_days(i);
    }
    fuzz_file_remove(&f);

    char line[FILE_LINE_SIZE];
    size_t n = size < sizeof line - 1 ? size : sizeof line - 1;
    memcpy(line, data, n);
    line[n] = '\0';
    read_history_line(line);
    return 0;
}
