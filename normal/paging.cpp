// The commands that move the view, and the motions relative to the window:
// H, L and M, paging, scrolling and z.
#include <cstdint>

#include "console/keys.h"
#include "display/cursor.h"
#include "display/message.h"
#include "display/screen.h"
#include "normal/normal.h"
#include "text/marks.h"
#include "text/model.h"

namespace {

int32_t rows_of(const Window *w) { return static_cast<int32_t>(w->rows); }

// When the top line itself does not fit, it is the only line shown: the line
// before it may be the head sentinel.
Line *last_line_shown(Window *w) {
    if (!w->bottom || w->bottom == w->top || line_prev(w->bottom) == w->buffer->head) return w->top;
    return line_prev(w->bottom);
}

// Lines that stay in view across a page: fewer in a small window, none in
// one of only two or three rows.
int32_t page_overlap(const Window *w) {
    if (w->rows >= 11) return 2;
    return w->rows >= 4 ? 1 : 0;
}

// Many pages go as far as the text goes; no buffer has more lines than this.
int32_t lines_at_most(int64_t n) {
    if (n > INT32_MAX) return INT32_MAX;
    return n < -INT32_MAX ? -INT32_MAX : static_cast<int32_t>(n);
}

void go_lines(Window *w, int32_t n) {
    if (n < 1)
        cursor_up(w, -n);
    else
        cursor_down(w, n);
}

} // namespace

int window_line_motion(int32_t key, int32_t) {
    Window *w = current_window;
    if (command_count < 0 || static_cast<uint32_t>(command_count) >= w->rows) return 0;
    switch (key) {
    case u'H':
        set_cursor(w, w->top, 0);
        cursor_down(w, command_count - 1);
        break;
    case u'L':
        set_cursor(w, last_line_shown(w), 0);
        cursor_up(w, command_count - 1);
        break;
    case u'M':
        set_cursor(w, w->top, 0);
        cursor_down(w, (rows_of(w) - 1) / 2);
        break;
    default: return 0;
    }
    line_start(w, true);
    return 1;
}

int page_command(int32_t key, int32_t) {
    Window *w = current_window;
    bool forward = key == CTRL_F || key == K_PGDOWN;
    Line *from = forward ? w->bottom : w->top;
    if (from == w->buffer->tail) from = line_prev(from);
    set_cursor(w, from, 0);
    int32_t overlap = page_overlap(w);
    int32_t rows = rows_of(w);
    int64_t pages = count_or_one();
    int64_t n = forward ? (rows - overlap - 1) * (pages - 1) - overlap : (overlap - rows + 1) * pages;
    go_lines(w, lines_at_most(n));
    line_start(w, true);
    w->top = w->cursor->line;
    redraw_window(w);
    if (!forward) {
        keep_cursor_visible(w);
        compute_cursor(w);
        set_cursor(w, last_line_shown(w), 0);
        line_start(w, true);
    }
    show_file_info(w);
    return 1;
}

int scroll_command(int32_t key, int32_t) {
    Window *w = current_window;
    int32_t half = rows_of(w) / 2;
    switch (key) {
    case CTRL_E: scroll_forward_lines(w, count_or_one()); break;
    case CTRL_Y: scroll_back_lines(w, count_or_one()); break;
    case CTRL_D:
        scroll_forward_lines(w, half);
        cursor_down(w, half);
        break;
    case CTRL_U:
        scroll_back_lines(w, half);
        cursor_up(w, half);
        break;
    default: return 0;
    }
    redraw_window(w);
    keep_cursor_in_window(w);
    return 1;
}

// A line above the cursor's that would push it out of the text rows is not
// taken, so that z- on wrapped lines still shows the cursor.
int z_command(int32_t, int32_t argument) {
    Window *w = current_window;
    int32_t rows = rows_of(w);
    int32_t wanted;
    switch (argument) {
    case CTRL_M:
    case CTRL_J: wanted = 1; break;
    case u'-': wanted = rows - 1; break;
    case u'.': wanted = rows / 2; break;
    default: alert(w); return 0;
    }
    if (command_count > 0) goto_line(command_count);
    Line *line = w->cursor->line;
    int32_t sum = 0;
    for (; line != w->buffer->head; line = line_prev(line)) {
        int32_t height = line_rows(w, line);
        if (sum > 0 && sum + height > rows - 1) break;
        sum += height;
        w->top = line;
        if (sum >= wanted) break;
    }
    compute_cursor(w);
    redraw_window(w);
    return 1;
}
