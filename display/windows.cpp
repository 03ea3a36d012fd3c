// The window list: windows stacked in screen order, covering every row.
#include "display/windows.h"

#include <cstdlib>
#include <new>

#include "core/startup.h"
#include "display/cursor.h"
#include "display/driver.h"
#include "display/message.h"
#include "display/screen.h"
#include "files/filestamp.h"
#include "params/params.h"
#include "text/model.h"

int32_t window_count = 0;

// Returns null if either allocation fails. The neighbours and the count are changed only after
// both have succeeded, so a failure leaves the list as it was.
Window *new_window(Window *above, Window *below) {
    auto *w = static_cast<Window *>(heap_alloc(sizeof(Window)));
    if (!w) return nullptr;
    *w = Window{};
    w->cursor = static_cast<Position *>(heap_alloc(sizeof(Position)));
    if (!w->cursor) {
        free_mem(w);
        return nullptr;
    }
    *w->cursor = Position{};
    w->prev = above;
    w->next = below;
    if (above) above->next = w;
    if (below) below->prev = w;
    window_count++;
    return w;
}

Window *new_screen_window(ScreenDriver *driver) {
    Window *w = new_window(nullptr, nullptr);
    if (!w) return nullptr;
    w->driver = driver;
    w->rows = static_cast<uint32_t>(driver->get_rows(driver));
    w->columns = static_cast<uint32_t>(driver->get_columns(driver));
    // Needs the driver set on the window, since the pictures take their size from it.
    init_screen_arrays(w);
    // The console's rows are the driver's; another driver brings its own.
    w->first_row = 0;
    w->last_row = static_cast<int32_t>(w->rows) - 1;
    return w;
}

void free_window(Window *w) {
    if (!w || window_count < 1) return;
    if (w->prev) w->prev->next = w->next;
    if (w->next) w->next->prev = w->prev;
    window_count--;
    if (w->buffer) w->buffer->nwindows--;
    forget_window_message(w);
    free_mem(w->cursor);
    gs_free(&w->message);
    free_mem(w);
}

void attach_buffer(Window *w, Buffer *b) {
    w->buffer = b;
    b->nwindows++;
    set_cursor(w, b->first, 0);
    w->top = b->first;
    // A provisional value until build_window_rows finds the first line that does not fit.
    w->bottom = b->tail;
    w->cursor_row = w->cursor_col = w->cursor_vcol = w->want_col = 0;
    w->set_want_col = 0;
    w->moved = 1;
}

void detach_buffer(Window *w) {
    w->buffer->nwindows--;
    w->cursor->line = nullptr;
    w->top = w->bottom = nullptr;
}

Window *split_window(Window *w) {
    // Four rows is the least that gives both halves a text row and a status row. Nine rows at 0 to
    // 8 split into 5 above (0 to 4) and 4 below (5 to 8). The new window has no buffer yet.
    if (w->rows < 4) return nullptr;
    Window *n = new_window(w, w->next);
    if (!n) return nullptr;
    n->driver = w->driver;
    n->rows = w->rows / 2;
    n->last_row = w->last_row;
    n->first_row = n->last_row - static_cast<int32_t>(n->rows) + 1;
    n->columns = w->columns;
    w->rows -= n->rows;
    w->last_row = n->first_row - 1;
    return n;
}

// Goes from the bottom window back to the top one, so loops that run until they meet their
// starting window visit the whole list once.
Window *next_window(Window *w) {
    if (!w) return nullptr;
    if (w->next) return w->next;
    while (w->prev) w = w->prev;
    return w;
}

void redraw_buffer_windows(Buffer *buffer) {
    Window *w = current_window;
    if (!w) return;
    do {
        if (w->buffer == buffer) redraw_window(w);
        w = next_window(w);
    } while (w != current_window);
}

Window *find_window(Window *w, const char16_t *name) {
    if (!w || !name) return nullptr;
    Window *v = w;
    do {
        if (v->buffer && v->buffer->filename && file_same(v->buffer->filename, name)) return v;
        v = next_window(v);
    } while (v != w);
    return nullptr;
}

namespace {

// Never below 0: a window already under "minrows" gives nothing, and the
// demand passed on to its neighbour is never more than was asked for, so a
// chain of demands keeps its direction and ends at the last window.  Nor
// more than the window has, whatever "minrows" says.
int spare_rows(const Window *w) {
    int minimum = param_value(P_MINROWS);
    if (minimum < 0) minimum = 0;
    int rows = static_cast<int>(w->rows);
    return rows > minimum ? rows - minimum : 0;
}

int at_most(int n, int limit) { return n < limit ? n : limit; }

void show_moved_status(Window *w) {
    if (w->rows > 0 && w->buffer) show_file_info(w);
}

// w gives k rows to the window below it.
int give_rows_down(Window *w, int k) {
    Window *b = w->next;
    // When w cannot spare enough, the window above is asked first, and it may ask the one above it
    // in turn. With "minrows" 2, a 3-row window asked for 4 spares 1, so it asks for 3 more, grows
    // to 6 and ends with 2.
    if (spare_rows(w) < k && w->prev) move_border(w->prev, spare_rows(w) - k);
    // The spare rows are read again because the call above may have enlarged w, perhaps by less
    // than was asked.
    k = at_most(k, spare_rows(w));
    if (k == 0) return 0;
    w->rows -= static_cast<uint32_t>(k);
    w->last_row -= k;
    b->first_row -= k;
    b->rows += static_cast<uint32_t>(k);
    top_back(b, k);
    show_moved_status(w);
    return -k;
}

// w takes n rows from the window below it.
int take_rows_from_below(Window *w, int n) {
    Window *b = w->next;
    // The same idea downwards: b first takes its shortfall from the windows below it.
    if (n > spare_rows(b)) move_border(b, n - spare_rows(b));
    n = at_most(n, spare_rows(b));
    if (n == 0) return 0;
    w->rows += static_cast<uint32_t>(n);
    w->last_row += n;
    b->first_row += n;
    b->rows -= static_cast<uint32_t>(n);
    top_forward(b, n);
    show_moved_status(w);
    return n;
}

// No border moves further than the screen is high, whatever count asked.
int screen_bound(const Window *w, int64_t n) {
    int64_t limit = w->driver ? w->driver->rows : 0;
    if (limit < 1) limit = 1;
    if (n > limit) return static_cast<int>(limit);
    return n < -limit ? static_cast<int>(-limit) : static_cast<int>(n);
}

} // namespace

int move_border(Window *w, int n) {
    if (!w || !w->next || n == 0) return 0;
    n = screen_bound(w, n);
    return n < 0 ? give_rows_down(w, -n) : take_rows_from_below(w, n);
}

void resize_window(Window *w, int n) {
    if (!w || n == 0 || window_count <= 1) return;
    n = screen_bound(w, n);
    unsigned saved = message_state;
    message_state &= ~MS_UPDATE;
    if (n < 0) {
        int room = static_cast<int>(w->rows) - 2;
        if (room <= 0) {
            // Nothing can move; the screen must go on being drawn all the same.
            message_state = saved;
            return;
        }
        int r = move_border(w, -(room < -n ? room : -n));
        if (-n + r > 0) move_border(w->prev, -n + r);
    } else {
        int r = move_border(w, n);
        if (n - r > 0) move_border(w->prev, -(n - r));
    }
    message_state = saved;
    redraw_all();
}

// The limit is strict: with "autosplit" at 2, one window may be split but two may not.
bool autosplit_allows() { return window_count < param_value(P_AUTOSPLIT); }
