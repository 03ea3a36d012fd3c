// The command line that runs one command through the user's shell.
#pragma once

struct GrowString;

// The shell's own way of being handed a command: "-c" and the command as one
// word on POSIX, "/C" and the text as typed on Windows.
bool shell_command_line(GrowString *line, const char16_t *shell, const char16_t *command);
