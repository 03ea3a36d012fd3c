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

ScreenAction screen_action(const ConsoleShape &drawn_in, bool own) {
    if (drawn_in.buffer_columns == shape_window_columns(drawn_in) &&
        drawn_in.buffer_rows == shape_window_rows(drawn_in))
        return SCREEN_KEEP;
    return own ? SCREEN_FIT_OWN : SCREEN_TAKE_OWN;
}

ConsoleShape shape_fitted(int columns, int rows) {
    if (columns < 1) columns = 1;
    if (rows < 1) rows = 1;
    return ConsoleShape{columns, rows, 0, 0, columns - 1, rows - 1};
}

int32_t key_wait_slice(int32_t timeout_ms, uint64_t waited_ms) {
    if (timeout_ms <= 0) return SCREEN_POLL_MS;
    if (waited_ms >= static_cast<uint64_t>(timeout_ms)) return -1;
    int32_t left = timeout_ms - static_cast<int32_t>(waited_ms);
    return left < SCREEN_POLL_MS ? left : SCREEN_POLL_MS;
}
