// The text the Windows console layer leaves on standard error when a console
// call fails and the program must end.  It is composed in the caller's fixed
// buffer with no allocation and no library formatter: the system's own one
// (wsprintfW) would load user32, and a process that loads it is told of no
// log-off or shut-down, whose preserve would then never run.
#pragma once

#include <cstddef>
#include <cstdint>

// "\nFILE:module  LINE:line  API Error Code:code\nmessage", the module and
// message in ASCII, cut to the room; the units written, no terminator.
size_t fatal_report(char16_t *out, size_t room, const char *module, int32_t line, int32_t code, const char *message);
