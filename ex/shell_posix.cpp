// A POSIX shell takes its command after "-c" as a single word: the text is
// quoted so that the shell in "shell" sees it exactly as typed.
#include "console/shellquote.h"
#include "ex/shell.h"
#include "text/growstring.h"

bool shell_command_line(GrowString *line, const char16_t *shell, const char16_t *command) {
    return gs_format(line, u"%s -c ", shell) && quote_for_sh(line, command);
}

bool shell_quote_name(GrowString *out, const char16_t *name) { return quote_for_sh(out, name); }
