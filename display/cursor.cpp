// The cursor's place on the screen, and keeping it there.
#include "display/cursor.h"

#include "core/input.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/tall.h"
#include "display/windows.h"
#include "params/params.h"
#include "text/marks.h"
#include "text/model.h"

namespace {

constexpr int32_t JUMPSCROLL_ON = 2;

bool always_jump() { return param_value(P_JUMPSCROLL) == JUMPSCROLL_ON; }

// Outside insert mode the cursor rests on the last cell of a tab shown as
// blanks, where the next character would go after it.
bool rests_on_tab_end(const Window *w) {
    const Position *c = w->cursor;
    return input_state != STATE_INSERT && c->line->text[c->index] == u'\t' && !param_value(P_LIST) &&
           param_value(P_TABS);
}

void column_step(Window *w) {
    // Tab widths are measured from the start of the text, as the line is
    // drawn, so that a "tabstop" that does not divide the number margin
    // still puts the cursor on the cell the character shows in.
    CellSpot spot{};
    line_layout(w, w->cursor->line, w->cursor->index, &spot);
    int32_t extra = rests_on_tab_end(w) ? spot.width - 1 : 0;
    w->cursor_vcol = spot.vcol + extra;
    w->cursor_col = spot.column + extra;
    int32_t skipped = tall_view_skip(w);
    w->cursor_row += spot.row - (skipped > 0 ? skipped : 0);
    int32_t last_text_row = static_cast<int32_t>(w->rows) - 2;
    if (w->cursor_row > last_text_row) w->cursor_row = last_text_row > 0 ? last_text_row : 0;
    if (w->cursor_row < 0) w->cursor_row = 0;
    if (w->set_want_col) {
        w->set_want_col = 0;
        w->want_col = w->cursor_vcol;
    }
}

int text_rows(const Window *w) { return static_cast<int>(w->rows) - 1; }

// The highest line from which the lines down to last fit in the text rows;
// last itself when it alone does not fit.
Line *top_for_last(Window *w, Line *last) {
    Buffer *b = w->buffer;
    int limit = text_rows(w);
    Line *q = last;
    int sum = 0;
    for (;;) {
        sum += line_rows(w, q);
        if (sum >= limit || q == b->first) break;
        q = line_prev(q);
    }
    while (sum > limit && q != last) {
        sum -= line_rows(w, q);
        q = line_next(q);
    }
    return q;
}

void show_above(Window *w, Line *line, int half) {
    int d = rows_between(w, line, w->top);
    if (d > half || always_jump()) {
        recentre(w, line, half);
        return;
    }
    insert_rows(w, 0, d);
    w->top = line;
    redraw_window(w);
}

void show_below(Window *w, Line *line, int half) {
    Line *bottom = w->bottom;
    if (bottom && line_prev(bottom) && line_number(line_prev(bottom)) > line_number(line)) return;
    if (bottom && line_rows(w, line) == 1 && line_before(line, bottom)) return;
    int d = rows_between(w, w->top, line_next(line));
    if (d <= text_rows(w)) return;
    int missing = d - text_rows(w);
    if (missing > half || always_jump()) {
        recentre(w, line, half);
        return;
    }
    Line *q = top_for_last(w, line);
    if (line_before(w->top, q)) {
        int r = rows_between(w, w->top, q);
        if (r != 0) delete_rows(w, 0, r);
    }
    w->top = q;
    redraw_window(w);
}

} // namespace

void compute_cursor(Window *w) {
    w->moved = 0;
    w->cursor_row = rows_between(w, w->top, w->cursor->line);
    w->cursor_rows = line_rows(w, w->cursor->line);
    column_step(w);
}

void compute_cursor_column(Window *w) {
    column_step(w);
    w->moved = 1;
}

void keep_cursor_visible(Window *w) {
    Buffer *b = w->buffer;
    if (buffer_is_empty(b)) {
        w->top = b->first;
        set_cursor(w, b->first, 0);
        w->moved = 1;
        return;
    }
    Line *line = w->cursor->line;
    int half = (static_cast<int>(w->rows) - 1) / 2;
    if (follow_tall_line(w, half)) return;
    if (line_before(line, w->top))
        show_above(w, line, half);
    else
        show_below(w, line, half);
}

void recentre(Window *w, Line *line, int above) {
    Buffer *b = w->buffer;
    int limit = static_cast<int>(w->rows) - line_rows(w, line) - 1;
    int sum = 0;
    Line *p = line;
    while (sum < above && p != b->first) {
        p = line_prev(p);
        sum += line_rows(w, p);
        if (sum >= limit) {
            if (sum > limit) p = line_next(p);
            break;
        }
    }
    w->top = p;
    redraw_buffer_windows(b);
    show_moved_view_info(w);
}

int top_back(Window *w, int n) {
    int rows = 0;
    for (; n > 0 && w->top && line_prev(w->top) && line_number(line_prev(w->top)) != 0; --n) {
        w->top = line_prev(w->top);
        rows += line_rows(w, w->top);
    }
    w->moved = 1;
    return rows;
}

int top_forward(Window *w, int n) {
    int rows = 0;
    for (; n > 0 && w->top && line_next(w->top) && line_number(line_next(w->top)) != TAIL_NUMBER; --n) {
        rows += line_rows(w, w->top);
        w->top = line_next(w->top);
    }
    w->moved = 1;
    return rows;
}

void scroll_back_lines(Window *w, int n) { insert_rows(w, 0, top_back(w, n)); }

void scroll_forward_lines(Window *w, int n) { delete_rows(w, 0, top_forward(w, n)); }
