// What the ex commands ask of the user's shell beyond running it.
#pragma once

struct GrowString;

// Whether the "shell" setting names a program the platform will start: on
// Windows a full path or a bare name, never a path relative to the current
// folder.
bool shell_names_a_program(const char16_t *shell);
// Appends a file name as one word of a command for that shell (and for the
// filters' interpreter, which on Windows is cmd.exe as well).
bool shell_quote_name(GrowString *out, const char16_t *name);
