// Text files end their lines with LF here, tags files are the project's own,
// and the help file lies where the build was told it would be installed.
#include "files/format.h"
#include "params/defaults.h"

int32_t platform_format() { return FORMAT_UNIX; }

const char16_t *platform_tags() { return u"tags"; }

const char16_t *platform_helpfile() { return u"" QOM_HELP_DIR "/qom.hlp"; }

bool platform_helpfile_installed() { return true; }
