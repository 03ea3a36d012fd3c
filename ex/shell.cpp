// Shell escapes: the terminal is handed to the child and taken back after.
#include "ex/shell.h"

#include "console/console.h"
#include "console/keys.h"
#include "console/process.h"
#include "core/input.h"
#include "display/message.h"
#include "display/resize.h"
#include "display/screen.h"
#include "ex/ex.h"
#include "params/params.h"
#include "text/model.h"

namespace {

const char16_t *shell_or_complain(Window *w) {
    const char16_t *shell = param_text(P_SHELL);
    if (!shell || !*shell) {
        show_error(w, u"SHELL variable not set");
        return nullptr;
    }
    // Which program a relative path names would hang on the current folder,
    // where whoever left the file edited may have left a program too.
    if (!shell_names_a_program(shell)) {
        show_error(w, u"The shell must be a full path or a bare name: %s", shell);
        return nullptr;
    }
    return shell;
}

// The user reads the command's output before the screen comes back.
void wait_for_return() {
    ConsolePuts(u"[Hit return to continue] ", CONSOLE_OUTPUT);
    ConsoleFlush();
    for (;;) {
        int32_t key = ConsoleGetKey(0);
        if (key == CTRL_M || key == CTRL_J || key == -1) return;
    }
}

} // namespace

void ex_shell_command(Window *w, const char16_t *command) {
    const char16_t *shell = shell_or_complain(w);
    if (!shell) return;
    ConsolePutc(u'\n', CONSOLE_OUTPUT);
    ConsoleFlush();
    ConsoleExit();
    ConsoleBeginRow();
    // A shell that did not start printed nothing to read.
    int failed = run_command(shell, command);
    if (!failed) wait_for_return();
    ConsoleInit();
    // The console may have changed size while the command had it, and the
    // wait above may have taken the only word of it.
    screen_resized();
    if (failed) show_error(w, u"Can't execute %s", shell);
}

void ex_shell(Window *w) {
    const char16_t *shell = shell_or_complain(w);
    if (!shell) return;
    ConsoleFlush();
    ConsoleExit();
    ConsoleBeginRow();
    int failed = run_command(shell, nullptr);
    ConsoleInit();
    screen_resized();
    if (failed) show_error(w, u"Can't execute %s", shell);
}

// There is no job control to stop under: the console is given back and
// taken again, which restores its modes and colours.
void ex_suspend(Window *) {
    if (input_state != STATE_NORMAL) return;
    ConsoleFlush();
    ConsoleExit();
    ConsoleSuspend();
    ConsoleInit();
    screen_resized(); // the terminal may have changed size meanwhile
}
