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
#include "params/params.h"
#include "text/model.h"

namespace {

// A text row besides the status row: the least that shows a cursor.
constexpr int CURSOR_ROWS = 2;

int at_most(int n, int limit) { return n < limit ? n : limit; }

// A screen too small for every floor.  The current window comes first, so
// that the one being edited keeps its text in sight; then every other window
// gets its status row, from the top, so that each still shows which file it
// holds; what is left raises the others towards their floors, from the top.
void share_scarce_rows(const int *floors, int *rows, int count, int total, int current) {
    for (int i = 0; i < count; i++) rows[i] = 0;
    int left = total;
    rows[current] = at_most(left, floors[current]);
    left -= rows[current];
    for (int i = 0; i < count && left > 0; i++)
        if (i != current && floors[i] > 0) {
            rows[i] = 1;
            left--;
        }
    for (int i = 0; i < count && left > 0; i++) {
        if (i == current) continue;
        int k = at_most(left, floors[i] - rows[i]);
        rows[i] += k;
        left -= k;
    }
}

// Enough rows for every floor.  A window whose part of the rows in
// proportion to the shares would fall below its floor gets its floor; the
// others share what is left in proportion, and the rows the rounding down
// leaves over go to the largest fractions (the current window first among
// equals, then from the top), so that the total is exact.
void share_in_proportion(const int *shares, const int *floors, int *rows, int count, int total, int current) {
    std::vector<char> fixed(static_cast<size_t>(count), 0);
    int64_t room = 0, weight = 0;
    for (bool more = true; more;) {
        room = total;
        weight = 0;
        for (int i = 0; i < count; i++)
            if (fixed[i])
                room -= floors[i];
            else
                weight += shares[i];
        more = false;
        for (int i = 0; i < count; i++)
            if (!fixed[i] && int64_t{shares[i]} * room < int64_t{floors[i]} * weight) fixed[i] = more = 1;
    }
    std::vector<int64_t> fraction(static_cast<size_t>(count), -1);
    int left = total;
    for (int i = 0; i < count; i++) {
        if (fixed[i] || weight == 0) {
            rows[i] = floors[i];
        } else {
            rows[i] = static_cast<int>(int64_t{shares[i]} * room / weight);
            fraction[i] = int64_t{shares[i]} * room % weight;
        }
        left -= rows[i];
    }
    if (weight == 0) rows[current] += left; // no share to go by
    for (; weight != 0 && left > 0; left--) {
        int best = current;
        for (int i = 0; i < count; i++)
            if (fraction[i] > fraction[best]) best = i;
        rows[best]++;
        fraction[best] = -1;
    }
}

Window *top_window() {
    Window *w = current_window;
    while (w->prev) w = w->prev;
    return w;
}

// The shares stand while every window still has the rows the last change of
// size gave it; a border moved, a window split or closed since then makes
// the layout the user sees the one to keep.
void take_shares(const std::vector<Window *> &windows) {
    bool moved = false;
    for (Window *w : windows)
        if (static_cast<int32_t>(w->rows) != w->laid_rows) moved = true;
    if (moved)
        for (Window *w : windows) w->share = static_cast<int32_t>(w->rows);
}

void lay_out(const std::vector<Window *> &windows, int total, int columns) {
    std::vector<int> rows, shares;
    int current = 0, sum = 0;
    for (size_t i = 0; i < windows.size(); i++) {
        rows.push_back(static_cast<int>(windows[i]->rows));
        shares.push_back(windows[i]->share);
        sum += rows.back();
        if (windows[i] == current_window) current = static_cast<int>(i);
    }
    // Only a change of height moves borders: a shell escape or a change of
    // width leaves the windows as they are.
    if (sum != total)
        share_rows(shares.data(), rows.data(), static_cast<int>(rows.size()), total, current, param_value(P_MINROWS));
    int first = 0;
    for (size_t i = 0; i < windows.size(); i++) {
        Window *w = windows[i];
        w->rows = static_cast<uint32_t>(rows[i]);
        w->laid_rows = rows[i];
        w->columns = static_cast<uint32_t>(columns);
        w->first_row = first;
        w->last_row = first + rows[i] - 1;
        first += rows[i];
    }
}

} // namespace

void share_rows(const int *shares, int *rows, int count, int total, int current, int minimum) {
    if (count == 0) return;
    if (minimum < 0) minimum = 0;
    std::vector<int> floors(static_cast<size_t>(count), minimum);
    if (floors[current] < CURSOR_ROWS) floors[current] = CURSOR_ROWS;
    int64_t needed = 0, weight = 0;
    for (int i = 0; i < count; i++) {
        needed += floors[i];
        weight += shares[i];
    }
    if (needed > total) {
        share_scarce_rows(floors.data(), rows, count, total, current);
        return;
    }
    // Windows that had no rows at all share alike.
    std::vector<int> even(static_cast<size_t>(count), 1);
    share_in_proportion(weight > 0 ? shares : even.data(), floors.data(), rows, count, total, current);
}

void screen_resized() {
    if (!current_window) return;
    ConsoleGetSize();
    ScreenDriver *d = current_window->driver;
    d->rows = console_rows > 0 ? console_rows : 0;
    d->columns = console_columns > 0 ? console_columns : 0;
    init_screen_arrays(current_window);

    std::vector<Window *> windows;
    for (Window *w = top_window(); w; w = w->next) windows.push_back(w);
    take_shares(windows);
    lay_out(windows, d->rows, d->columns);

    // Nothing is sent until every window has its new place.
    unsigned saved = message_state;
    message_state &= ~(MS_UPDATE | MS_SCROLL);
    for (Window *w : windows)
        if (w->rows >= 2) {
            keep_cursor_visible(w);
            compute_cursor(w);
        }
    message_state = saved;
    if (input_state == STATE_DISPLAY) {
        // The listing stays over the windows; its end draws them.
        display_redraw(current_window);
        return;
    }
    redraw_screen();
    if (input_state == STATE_CMDLINE) {
        show_cmdline(current_window);
    } else if (current_window->rows >= 2) {
        compute_cursor(current_window);
        place_cursor(current_window);
    }
}
