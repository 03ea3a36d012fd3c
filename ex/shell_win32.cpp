// The Windows command interpreter takes the rest of its command line after /C.
#include "console/shellquote.h"
#include "ex/shell.h"

bool shell_command_line(GrowString *line, const char16_t *shell, const char16_t *command) {
    return cmd_command_line(line, shell, command);
}

bool shell_quote_name(GrowString *out, const char16_t *name) { return quote_for_cmd(out, name); }
