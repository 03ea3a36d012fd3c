#include "console/screenshape.h"

int shape_window_columns(const ConsoleShape &shape) { return shape.right - shape.left + 1; }

int shape_window_rows(const ConsoleShape &shape) { return shape.bottom - shape.top + 1; }

void shape_measure(const ConsoleShape &shape, int *rows, int *columns) {
    // The last row stays free, except on a window of one row: the editor
    // needs a row to show anything at all.
    int r = shape_window_rows(shape);
    int c = shape_window_columns(shape);
    if (r > 1) r--;
    *rows = r > 0 ? r : 0;
    *columns = c > 0 ? c : 0;
}

// Drawing in the user's buffer, even one just the window's size, would leave
// the editor's picture on their screen at the end and their cursor on its
// last row.
ScreenAction screen_action(const ConsoleShape &drawn_in, bool own) {
    if (!own) return SCREEN_TAKE_OWN;
    if (drawn_in.buffer_columns == shape_window_columns(drawn_in) &&
        drawn_in.buffer_rows == shape_window_rows(drawn_in))
        return SCREEN_KEEP;
    return SCREEN_FIT_OWN;
}

ConsoleShape shape_fitted(int columns, int rows) {
    if (columns < 1) columns = 1;
    if (rows < 1) rows = 1;
    return ConsoleShape{columns, rows, 0, 0, columns - 1, rows - 1};
}

namespace {

// Where a window of length cells begins along a buffer of extent cells: where
// it began, moved just enough to show the cursor, and inside the buffer.
int window_start(int start, int length, int extent, int cursor) {
    if (cursor >= start + length) start = cursor - length + 1;
    if (cursor < start) start = cursor;
    if (start > extent - length) start = extent - length;
    return start > 0 ? start : 0;
}

} // namespace

ConsoleShape shape_given_back(const ConsoleShape &user, int cursor_row, int cursor_column, int columns, int rows) {
    if (columns < 1) columns = 1;
    if (rows < 1) rows = 1;
    int buffer_columns = user.buffer_columns > columns ? user.buffer_columns : columns;
    int buffer_rows = user.buffer_rows > rows ? user.buffer_rows : rows;
    int left = window_start(user.left, columns, buffer_columns, cursor_column);
    int top = window_start(user.top, rows, buffer_rows, cursor_row);
    return ConsoleShape{buffer_columns, buffer_rows, left, top, left + columns - 1, top + rows - 1};
}

int32_t key_wait_slice(int32_t timeout_ms, uint64_t waited_ms) {
    if (timeout_ms <= 0) return SCREEN_POLL_MS;
    if (waited_ms >= static_cast<uint64_t>(timeout_ms)) return -1;
    int32_t left = timeout_ms - static_cast<int32_t>(waited_ms);
    return left < SCREEN_POLL_MS ? left : SCREEN_POLL_MS;
}
