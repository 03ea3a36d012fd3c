// The slice of a line taller than its window.
//
// The cursor's row stays on screen as the cursor moves through the line, as
// it does through lines of a file: a move to a row just past the window's
// edge scrolls the line by the rows needed, so that the cursor stands on the
// first or last text row; a move further away than half the window (a search
// or "$" on a long line, or any move with "jumpscroll" on) puts the cursor's
// row in the middle.  The slice never runs past the line's end, so the
// window stays filled with the line (and the cell after its end, where the
// cursor of insert mode may stand).
#include "display/tall.h"

#include "display/layout.h"
#include "display/screen.h"
#include "params/params.h"
#include "text/model.h"

namespace {

constexpr int32_t JUMPSCROLL_ON = 2;

int text_rows(const Window *w) { return static_cast<int>(w->rows) - 1; }

// The rows of the cursor's line and the cursor's row in it.
struct CursorRows {
    int extent; // the line's rows, with the one after it when the cursor is there
    int row;
};

CursorRows cursor_rows_of(Window *w) {
    CellSpot spot{};
    int rows = line_layout(w, w->cursor->line, w->cursor->index, &spot);
    return CursorRows{spot.row + 1 > rows ? spot.row + 1 : rows, spot.row};
}

int clamp_skip(int skip, const CursorRows &c, int text) {
    if (skip > c.extent - text) skip = c.extent - text;
    return skip > 0 ? skip : 0;
}

int skip_for_cursor(const CursorRows &c, int skip, int text, int half) {
    bool jump = param_value(P_JUMPSCROLL) == JUMPSCROLL_ON;
    if (c.row < skip) return jump || skip - c.row > half ? c.row - half : c.row;
    int beyond = c.row - (skip + text) + 1;
    if (beyond <= 0) return skip;
    return jump || beyond > half ? c.row - half : skip + beyond;
}

bool too_tall(Window *w, Line *line) { return text_rows(w) > 0 && line_rows(w, line) > text_rows(w); }

} // namespace

int tall_view_skip(Window *w) {
    if (!w->cursor || w->top != w->cursor->line || !too_tall(w, w->top)) return -1;
    return clamp_skip(w->skip_rows, cursor_rows_of(w), text_rows(w));
}

bool follow_tall_line(Window *w, int half) {
    Line *line = w->cursor->line;
    if (!too_tall(w, line)) {
        w->skip_rows = 0;
        return false;
    }
    int text = text_rows(w);
    CursorRows c = cursor_rows_of(w);
    bool shown = w->top == line;
    int old = shown ? clamp_skip(w->skip_rows, c, text) : 0;
    int skip = clamp_skip(skip_for_cursor(c, old, text, half), c, text);
    w->skip_rows = skip;
    if (!shown) return false;
    // The console's rows move with the slice, so only the rows that come
    // into view are sent.
    if (skip > old)
        delete_rows(w, 0, skip - old);
    else if (skip < old)
        insert_rows(w, 0, old - skip);
    if (skip != old) redraw_window(w);
    return true;
}
