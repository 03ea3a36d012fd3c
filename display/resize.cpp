/*
 * Refits the stacked windows to a console whose size has changed. The new size goes into the
 * driver first, then the row pictures are allocated again from it, and the windows' row counts are
 * shared out in a plain array before being written back as positions. Cursors are adjusted with
 * output switched off, and one full redraw follows once the message state is restored.
 */
#include "display/resize.h"

#include <vector>

#include "console/console.h"
#include "core/input.h"
#include "core/startup.h"
#include "display/cursor.h"
#include "display/driver.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/windows.h"
#include "text/model.h"

namespace {

// Takes rows from the bottom window up, never leaving one below floor.
int take_rows(int *rows, int count, int missing, int floor) {
    for (int i = count - 1; i >= 0 && missing > 0; i--) {
        int spare = rows[i] - floor;
        if (spare <= 0) continue;
        int k = spare < missing ? spare : missing;
        rows[i] -= k;
        missing -= k;
    }
    return missing;
}

Window *top_window() {
    Window *w = current_window;
    while (w->prev) w = w->prev;
    return w;
}

} // namespace

void share_rows(int *rows, int count, int total) {
    int sum = 0;
    for (int i = 0; i < count; i++) sum += rows[i];
    if (count == 0) return;
    if (sum <= total) {
        rows[count - 1] += total - sum;
        return;
    }
    // Three passes with falling floors take the surplus. Rows 10, 10, 10 with a total of 12 lose
    // 18 in the first pass and become 8, 2, 2; with a total of 5 the first pass leaves 2, 2, 2
    // with one row still to find, and the second makes it 2, 2, 1.
    int missing = take_rows(rows, count, sum - total, 2);
    missing = take_rows(rows, count, missing, 1);
    take_rows(rows, count, missing, 0);
}

void screen_resized() {
    if (!current_window) return;
    ConsoleGetSize();
    ScreenDriver *d = current_window->driver;
    d->rows = console_rows > 0 ? console_rows : 0;
    d->columns = console_columns > 0 ? console_columns : 0;
    // Must follow the two assignments above, since the pictures are sized from the driver's rows
    // and columns.
    init_screen_arrays(current_window);

    std::vector<Window *> windows;
    for (Window *w = top_window(); w; w = w->next) windows.push_back(w);
    std::vector<int> rows;
    for (Window *w : windows) rows.push_back(static_cast<int>(w->rows));
    share_rows(rows.data(), static_cast<int>(rows.size()), d->rows);
    int first = 0;
    for (size_t i = 0; i < windows.size(); i++) {
        Window *w = windows[i];
        w->rows = static_cast<uint32_t>(rows[i]);
        w->columns = static_cast<uint32_t>(d->columns);
        w->first_row = first;
        // A window left with 0 rows gets a last_row one less than its first_row, an empty range.
        w->last_row = first + rows[i] - 1;
        first += rows[i];
    }

    // Nothing is sent until every window has its new place.
    unsigned saved = message_state;
    message_state &= ~(MS_UPDATE | MS_SCROLL);
    for (Window *w : windows)
        if (w->rows >= 2) {
            keep_cursor_visible(w);
            compute_cursor(w);
        }
    message_state = saved;
    redraw_screen();
    if (input_state == STATE_CMDLINE) {
        // The redraw has just built this row as an ordinary status row, so the command line is put
        // back over it.
        show_cmdline(current_window);
    } else if (current_window->rows >= 2) {
        compute_cursor(current_window);
        place_cursor(current_window);
    }
}
