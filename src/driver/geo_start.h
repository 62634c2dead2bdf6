// driver/geo_start.h -- the location database of the run.
#pragma once

// Opens the database that GeoDB or -L names ("auto": the first of the usual
// places that exists), once for the run, before the output directory is
// entered, so a relative name is taken from where the program was started.
// Says which database is in use, or why none is, and goes on either way.
void start_geo();
// Closes it at the end of the run.
void stop_geo();
