// A POSIX shell: names in single quotes, and any "shell" setting, which
// /bin/sh finds as it finds every command.
#include "console/shellquote.h"
#include "ex/shell.h"

bool shell_names_a_program(const char16_t *) { return true; }

bool shell_quote_name(GrowString *out, const char16_t *name) { return quote_for_sh(out, name); }
