// driver/geo_start.cpp -- opening the location database named by GeoDB or
// -L, and saying what became of it. Without the setting nothing happens and
// nothing is said, so such runs print what they always did.
#include "driver/geo_start.h"

#include <cstring>

#include "base/say.h"
#include "base/settings.h"
#include "geo/geo.h"
#include "lang/lang.h"

void start_geo()
{
    if (geo_fname == nullptr)
        return;
    const char *fname = geo_fname;
    if (strcmp(fname, "auto") == 0) {
        fname = geo_first_existing(geo_auto_paths, geo_auto_count);
        if (fname == nullptr) {
            say_warning("%s\n", say_text(msg_geo_none));
            return;
        }
    }
    switch (geo_open(fname)) {
    case GEO_OK: say_progress("%s %s\n", say_text(msg_geo_use), fname); break;
    case GEO_NO_FILE: say_warning("%s %s\n", say_text(msg_geo_open), fname); break;
    case GEO_NOT_DB: say_warning("%s %s\n", say_text(msg_geo_fmt), fname); break;
    case GEO_DAMAGED: say_warning("%s %s\n", say_text(msg_geo_bad), fname); break;
    }
}

void stop_geo() { geo_close(); }
