// A C stream over a file the wide calls opened, for the writers that need
// the system's own ways of creating a file.
#pragma once

#include <windows.h>

#include <cstdio>

// Writes, and reads too when asked.  Null when the C library refuses the
// handle; the handle is closed then and the cause noted.
FILE *stream_over(HANDLE h, bool reading);
