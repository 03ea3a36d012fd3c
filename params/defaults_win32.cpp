// Text files end their lines with CR LF here, and a system-wide tags file
// has a traditional place.
#include "files/format.h"
#include "params/defaults.h"

int32_t platform_format() { return FORMAT_DOS; }

const char16_t *platform_tags() { return u"tags,c:\\usr\\lib\\tags"; }
