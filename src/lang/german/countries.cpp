// placeholder until the country descriptions are filled in
#include "lang/lang.h"
const char *const country_desc[COUNTRY_ROWS] = {"Unresolved/Unknown"};
