// Text files end their lines with CR LF here, and a system-wide tags file
// has a traditional place.  The help file lies beside the program, which is
// not installed: the default is only the traditional place.
#include "files/format.h"
#include "params/defaults.h"

int32_t platform_format() { return FORMAT_DOS; }

const char16_t *platform_tags() { return u"tags,c:\\usr\\lib\\tags"; }

const char16_t *platform_helpfile() { return u"c:\\usr\\lib\\help.qom"; }

bool platform_helpfile_installed() { return false; }
