// Normal mode.  Until the command table arrives, the keys that open the
// command line are the only commands; every other key sounds the alert.
#include "normal/normal.h"

#include "display/message.h"
#include "text/model.h"

int normal_command(int32_t key) {
    switch (key) {
    case u':':
    case u'/':
    case u'?': cmdline_start(current_window, static_cast<char16_t>(key)); return 0;
    default: alert(current_window); return 0;
    }
}

void goto_line(int32_t n) {
    Window *w = current_window;
    set_cursor(w, line_at(w->buffer, static_cast<uint32_t>(n)), 0);
}
