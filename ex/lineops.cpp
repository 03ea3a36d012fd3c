// Copy, move, yank and delete of line ranges, and the line number display.
#include "display/cursor.h"
#include "display/message.h"
#include "display/windows.h"
#include "ex/ex.h"
#include "normal/normal.h"
#include "text/model.h"
#include "undo/undo.h"
#include "undo/yank.h"

namespace {

// Runs the ex commands that work on whole lines by passing the text through one yank buffer.
// ex_line_op settles the range, stores it under DEFAULT_YANK and then, depending on op, removes
// the range, puts the stored lines at the destination, or does both. The store has to come first,
// since a move puts back text that remove_range has already taken out.
constexpr char16_t DEFAULT_YANK = u'@';

bool takes_destination(char16_t op) { return op == u'c' || op == u't' || op == u'm'; }

void remove_range(Window *w, Line *first, Line *last) {
    set_cursor(w, first, 0);
    replace_lines(w, first, line_distance(first, last), nullptr);
    redraw_buffer_windows(w->buffer);
    compute_cursor(w);
    line_start(w, true);
}

// Line 0 (the head) puts the lines before the first line.
void put_after(Window *w, Line *destination) {
    Buffer *b = w->buffer;
    bool before = destination == b->head;
    // A move has removed its lines by now, so b->first is read only here and not passed in by the
    // caller.
    set_cursor(w, before ? b->first : destination, 0);
    yank_put(w, *w->cursor, before, DEFAULT_YANK);
    redraw_buffer_windows(b);
    compute_cursor(w);
}

} // namespace

void ex_line_op(char16_t op, Line *first, Line *last, Line *destination) {
    Window *w = current_window;
    if (!first) first = w->cursor->line;
    if (!last) last = first;
    if (line_before(last, first)) {
        Line *t = first;
        first = last;
        last = t;
    }
    if (takes_destination(op) && !destination) {
        show_error(w, u"No destination specified");
        return;
    }
    if (op == u'm' && line_number(destination) >= line_number(first) && line_number(destination) <= line_number(last)) {
        show_error(w, u"Source conflicts with destination of move");
        return;
    }
    if (!yank_store(w->buffer, Position{first, 0}, Position{last, 0}, false, DEFAULT_YANK)) {
        show_error(w, u"Not enough memory to yank text");
        return;
    }
    // A yank changes nothing, and must not cost the undo of the last change.
    if (op == u'y') return;
    if (!begin_command(w)) return;
    if (op == u'd' || op == u'm') remove_range(w, first, last);
    if (op != u'd') put_after(w, destination);
    end_command(w);
}

void ex_show_line_number(Window *w, Line *line) {
    if (!line) line = w->cursor->line;
    show_message(w, u"Line %ld", static_cast<int32_t>(line_number(line)));
}
