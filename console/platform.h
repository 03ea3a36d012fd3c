// The few services outside the console that the editor core asks of the
// system: environment, its own path, code pages, sleeping and ending.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies the value into buf (at most size - 1 units plus a terminator) and
// answers its length; 0 when the variable is not set or does not fit.
size_t platform_getenv(const char16_t *name, char16_t *buf, size_t size);
// The program's own full path; 0 on failure or when it does not fit.
size_t platform_program_path(char16_t *buf, size_t size);
// The code page the console (or the locale) uses for input.
int32_t platform_console_codepage();
bool platform_valid_codepage(int32_t codepage);
void platform_sleep(int32_t milliseconds);
[[noreturn]] void platform_exit(int status);
// Memory straight from the system, in a block aligned to its own size (a
// power of two, a multiple of the page size), and back: a heap would add a
// page or two of its own to each such block.  Null when there is none.
void *platform_map_aligned(size_t bytes);
void platform_unmap(void *block, size_t bytes);
// Writes a whole text to standard error at once (start-up failures).
void platform_write_error(const char16_t *text);
// The environment variables that may name the shell, the first one set
// winning; the list ends in null.
extern const char16_t *const platform_shell_variables[];
