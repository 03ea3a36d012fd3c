// Splitting and closing windows, leaving the editor, comparing two windows.
#include "display/windows.h"
#include "console/process.h"
#include "core/startup.h"
#include "display/cursor.h"
#include "display/message.h"
#include "display/screen.h"
#include "ex/ex.h"
#include "ex/filecmds.h"
#include "text/chars.h"
#include "text/model.h"

namespace {

bool any_modified(Window *w) {
    Window *v = w;
    do {
        if (v->buffer && (v->buffer->flags & BUF_MODIFIED)) return true;
        v = next_window(v);
    } while (v != w);
    return false;
}

// A neighbour sharing a border with the window (or one with no rows at
// all); the smallest takes the rows, the first found on a tie.
Window *choose_heir(Window *w) {
    Window *heir = nullptr;
    for (Window *v = next_window(w); v != w; v = next_window(v)) {
        bool touching = v->last_row == w->first_row - 1 || v->first_row == w->last_row + 1 || v->rows == 0;
        if (touching && (!heir || v->rows < heir->rows)) heir = v;
    }
    return heir;
}

void give_rows(Window *heir, Window *w) {
    if (w->first_row < heir->first_row) heir->first_row = w->first_row;
    heir->rows += w->rows;
    heir->last_row = heir->first_row + static_cast<int32_t>(heir->rows) - 1;
}

// The window's rows go to the heir; the buffer goes when no window shows it.
void remove_window(Window *w, Window *heir) {
    Buffer *b = w->buffer;
    if (b->nwindows <= 1 && b->filename) {
        free_mem(alternate_file.name);
        alternate_file.name = b->filename;
        alternate_file.line = line_number(w->cursor->line);
        b->filename = nullptr;
    }
    give_rows(heir, w);
    free_window(w);
    if (b->nwindows <= 0) release_buffer(b);
    current_window = heir;
    current_buffer = heir->buffer;
    unsigned saved = message_state;
    message_state &= ~(MS_UPDATE | MS_SCROLL | MS_FILEINFO);
    keep_cursor_visible(heir);
    message_state = saved;
    redraw_window(heir);
    show_file_info(heir);
}

// Both positions walk on while they meet the same characters: both at a
// line's end, or both on a character, after the same kind of step.
void walk_while_equal(Position *a, Position *b) {
    for (;;) {
        CharStep ka = next_char(a), kb = next_char(b);
        if (ka != kb) return;
        if (ka == STEP_LINE_END) continue;
        if (ka == STEP_BUFFER_EDGE) {
            prev_char(a);
            prev_char(b);
            return;
        }
        if (a->line->text[a->index] != b->line->text[b->index]) return;
    }
}

// The walk compares code units, so it may stop inside a surrogate pair.
void off_line_end(Position *p) {
    if (p->index > 0 && p->line->text[p->index] == 0) p->index--;
    p->index = char_start(p->line->text, p->index);
}

} // namespace

void ex_quit(Window *w, bool bang) {
    if (!bang) {
        if (any_modified(w)) {
            show_error(w, u"Some buffers not written (use ! to override)");
            return;
        }
        if (ex_more_files()) return;
    }
    editor_exit(0);
}

void ex_split(Window *w) {
    Window *n = split_window(w);
    if (!n) {
        show_error(w, u"No more windows!");
        return;
    }
    attach_buffer(n, w->buffer);
    keep_cursor_visible(w);
    show_file_info(w);
    redraw_window(w);
    gs_clear(&n->message);
    redraw_window(n);
    show_file_info(n);
    current_window = n;
    current_buffer = n->buffer;
}

void ex_close(Window *w, bool bang) {
    bool only_view = w->buffer->nwindows <= 1;
    if (only_view && !bang && (w->buffer->flags & BUF_MODIFIED)) {
        show_error(w, u"%s", NO_WRITE_SINCE_CHANGE);
        return;
    }
    // With "!" the user has heard about the files left and insists.
    if (window_count <= 1 && !bang && ex_more_files()) return;
    Window *heir = choose_heir(w);
    if (!heir) editor_exit(0);
    remove_window(w, heir);
}

void ex_xit(Window *w) {
    Buffer *b = w->buffer;
    if ((b->flags & BUF_MODIFIED) && b->nwindows <= 1) {
        if (!b->filename) {
            show_error(w, u"No output file");
            return;
        }
        // A failed write has said why; leaving now would lose the changes.
        if (!write_buffer(w, b->filename, nullptr, nullptr, false)) return;
    }
    ex_close(w, false);
}

void ex_compare() {
    Window *w = current_window;
    Window *other = next_window(w);
    if (other == w) {
        show_error(w, u"No other buffers to compare");
        return;
    }
    if (other->buffer == w->buffer) {
        show_error(w, u"Next window has same buffer");
        return;
    }
    Position a = *w->cursor, b = *other->cursor;
    walk_while_equal(&a, &b);
    off_line_end(&a);
    off_line_end(&b);
    set_cursor(w, a.line, a.index);
    set_cursor(other, b.line, b.index);
    keep_cursor_visible(other);
    compute_cursor(other);
    redraw_window(other);
}
