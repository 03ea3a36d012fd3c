// The defaults that follow the system the editor runs on.
#pragma once

#include <cstdint>

// The format of the system's own text files, for files that show none.
int32_t platform_format();
// Where tags files are looked for.
const char16_t *platform_tags();
// The "helpfile" default.  Where the help is installed (POSIX) it is the
// installed file, which start-up keeps unless a help file lies beside the
// program; elsewhere it is a fixed path, which the one beside the program
// always replaces.
const char16_t *platform_helpfile();
bool platform_helpfile_installed();
