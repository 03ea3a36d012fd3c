// The Windows command interpreter takes the rest of its command line after /C.
#include "ex/shell.h"

#include "text/growstring.h"

bool shell_command_line(GrowString *line, const char16_t *shell, const char16_t *command) {
    return gs_format(line, u"%s /C %s", shell, command);
}
