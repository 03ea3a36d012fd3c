// The commands that only show something: print, list and number through the
// paged display, echo on the status row, and cd.
#include "display/message.h"
#include "ex/ex.h"
#include "ex/parse.h"
#include "text/growstring.h"
#include "text/model.h"

namespace {

// The pager asks for lines after the command has returned, so the range
// lives here until the listing is done.
Line *print_next = nullptr;
Line *print_end = nullptr;
bool print_numbered = false;
GrowString numbered_line;

} // namespace

void reset_print_state() {
    print_next = nullptr;
    print_end = nullptr;
    print_numbered = false;
    gs_free(&numbered_line);
}

void ex_print(Window *w, Line *first, Line *last, bool numbered, bool list) {
    print_next = first ? first : w->cursor->line;
    print_end = last ? last : print_next;
    print_numbered = numbered;
    display_start(w, ex_next_print_line, w->columns, list);
}

const char16_t *ex_next_print_line() {
    Line *line = print_next;
    if (!line) return nullptr;
    print_next = line == print_end ? nullptr : line_next(line);
    if (!print_numbered) return line->text;
    gs_clear(&numbered_line);
    numbered_line.read_pos = 0;
    if (!gs_format(&numbered_line, u"%6ld  %s", static_cast<int32_t>(line_number(line)), line->text)) return nullptr;
    return gs_text(&numbered_line);
}

// Stops once the text fills the row, so a long list of words cannot grow
// the status text without bound.
void ex_echo(Window *w, int count, char16_t **words) {
    GrowString *m = &w->message;
    gs_clear(m);
    m->read_pos = 0;
    for (int i = 0; i < count; ++i) {
        if (!gs_format(m, u"%s ", words[i])) break;
        if (m->length - m->read_pos >= w->columns) break;
    }
    show_status_row(w);
}

void ex_change_directory(Window *w, const char16_t *path, bool report) {
    if (path) {
        const char16_t *reason = change_directory(path);
        if (reason) {
            show_error(w, u"%s", reason);
            return;
        }
    }
    if (!report) return;
    char16_t dir[1026];
    if (current_directory(dir, 1026) > 0) show_message(w, u"%s", dir);
}
