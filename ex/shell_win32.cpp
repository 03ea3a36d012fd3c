// The Windows command interpreter: names in double quotes, and a shell
// started only by a path that does not depend on the current folder.
#include "console/childcommand.h"
#include "console/shellquote.h"
#include "ex/shell.h"

bool shell_names_a_program(const char16_t *shell) { return shell_name(shell) != SHELL_RELATIVE; }

bool shell_quote_name(GrowString *out, const char16_t *name) { return quote_for_cmd(out, name); }
