// The build names the version; the banner says what the program is here.
#include "core/version.h"

const char16_t *const VERSION_BANNER = u"qom " QOM_VERSION " for POSIX terminals";
