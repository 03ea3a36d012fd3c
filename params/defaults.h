// The defaults that follow the system the editor runs on.
#pragma once

#include <cstdint>

// The format of the system's own text files, for files that show none.
int32_t platform_format();
// Where tags files are looked for.
const char16_t *platform_tags();
