// The Windows programs keep the banner's old form, with the build's version.
#include "core/version.h"

const char16_t *const VERSION_BANNER = u"qom(vi for Win32) " QOM_VERSION " (based on Dax 2.15)";
