// Opening a line below or above the cursor with automatic indentation, and
// joining the next line to the cursor's line.
#include "core/input.h"
#include "display/cursor.h"
#include "display/windows.h"
#include "normal/normal.h"
#include "normal/operators.h"
#include "params/params.h"
#include "text/chars.h"
#include "undo/undo.h"

// Opens and joins lines by editing the buffer through replace_lines and replace_text. Opening
// leaves in new_line_indent the number of blank characters put before the cursor, 0 without
// "autoindent".
int32_t new_line_indent = 0;

namespace {

// The new line goes before `before` (the tail puts it at the end).
bool open_new_line(Line *before, bool split) {
    Window *w = current_window;
    Line *from = w->cursor->line;
    int32_t length = static_cast<int32_t>(wstr_len(from->text));
    Line *line = new_line(length + 10);
    if (!line) return false;
    replace_lines(w, before, 0, line);
    // Pasted lines bring their own indentation.
    new_line_indent = param_value(P_AUTOINDENT) && !key_pasted ? set_indent(line, get_indent(from)) : 0;
    if (split) {
        int32_t at = w->cursor->index;
        replace_text(w, line, new_line_indent, 0, from->text + at);
        replace_text(w, from, at, length - at, u"");
    }
    set_cursor(w, line, new_line_indent);
    keep_cursor_visible(w);
    compute_cursor(w);
    redraw_buffer_windows(w->buffer);
    return true;
}

} // namespace

bool open_line(bool split) { return open_new_line(line_next(current_window->cursor->line), split); }

bool open_line_above() { return open_new_line(current_window->cursor->line, false); }

bool join_lines() {
    Window *w = current_window;
    Line *line = w->cursor->line;
    Line *next = line_next(line);
    if (next == w->buffer->tail) return false;
    if (!begin_command(w)) return false;
    while (cursor_right(w, false)) {
    }
    int32_t i = w->cursor->index;
    int32_t after = char_end(line->text, i);
    const char16_t *joined = next->text;
    while (is_space_or_tab(*joined)) ++joined;
    bool both = line->text[0] != 0 && *joined != 0;
    replace_text(w, line, after, 0, joined);
    replace_lines(w, next, 1, nullptr);
    if (both) {
        if (!is_space_or_tab(line->text[i])) replace_text(w, line, after, 0, u" ");
        set_cursor(w, line, after);
    }
    end_command(w);
    redraw_buffer_windows(w->buffer);
    return true;
}

bool at_line_end(const Position *pos) {
    const char16_t *text = pos->line->text;
    return !text[pos->index] || !text[char_end(text, pos->index)];
}
