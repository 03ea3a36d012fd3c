// The command line that runs one command through the user's shell.
#pragma once

struct GrowString;

// The shell's own way of being handed a command: "-c" and the command as one
// word on POSIX, "/C" and the text as typed on Windows.
bool shell_command_line(GrowString *line, const char16_t *shell, const char16_t *command);
// Appends a file name as one word of a command for that shell (and for the
// filters' interpreter, which on Windows is cmd.exe as well).
bool shell_quote_name(GrowString *out, const char16_t *name);
