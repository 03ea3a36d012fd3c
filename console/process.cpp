// The ways the editor ends, shared by every platform.
#include "console/process.h"

#include "console/console.h"
#include "console/platform.h"
#include "display/message.h"
#include "files/preserve.h"
#include "text/model.h"

// Ctrl-C (0), Ctrl-Break (1) and the closing of the console (2): keep the
// modified buffers and leave.  Log-off and shut-down are not ours to handle.
bool ctrl_handler(uint32_t event) {
    if (event > 2) return false;
    preserve_all();
    ConsoleExit();
    platform_exit(0);
}

void editor_exit(int status) {
    ConsoleGoto(console_rows - 1, 0);
    ConsoleExit();
    platform_exit(status);
}

Window *filter_window = nullptr;
Line *filter_first = nullptr;
Line *filter_stop = nullptr;

void set_filter_range(Window *window, Line *first, Line *last) {
    if (last->number < first->number) {
        Line *t = first;
        first = last;
        last = t;
    }
    filter_window = window;
    filter_first = first;
    filter_stop = last->next;
}

void filter_lines(Window *window, const char16_t *command) { show_error(window, u"Failed to execute \"%s\"", command); }
