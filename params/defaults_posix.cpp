// Text files end their lines with LF here, and tags files are the project's own.
#include "files/format.h"
#include "params/defaults.h"

int32_t platform_format() { return FORMAT_UNIX; }

const char16_t *platform_tags() { return u"tags"; }
