// A POSIX shell takes its command after "-c" as a single word: the text is
// quoted so that the shell in "shell" sees it exactly as typed.
#include "ex/shell.h"

#include "text/growstring.h"

bool shell_command_line(GrowString *line, const char16_t *shell, const char16_t *command) {
    if (!gs_format(line, u"%s -c '", shell)) return false;
    for (const char16_t *p = command; *p; p++) {
        bool ok = *p == u'\'' ? gs_format(line, u"'\\''") : gs_putc(line, *p);
        if (!ok) return false;
    }
    return gs_putc(line, u'\'');
}
