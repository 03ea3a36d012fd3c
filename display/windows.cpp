// The window list: windows stacked in screen order, covering every row.
#include "display/windows.h"

#include <cstdlib>
#include <new>

#include "console/console.h"
#include "display/driver.h"
#include "display/screen.h"
#include "text/model.h"

int32_t window_count = 0;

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
    init_screen_arrays(w);
    w->first_row = 0;
    w->last_row = console_rows - 1;
    return w;
}

void free_window(Window *w) {
    if (!w || window_count < 1) return;
    if (w->prev) w->prev->next = w->next;
    if (w->next) w->next->prev = w->prev;
    window_count--;
    if (w->buffer) w->buffer->nwindows--;
    free_mem(w->cursor);
    gs_free(&w->message);
    free_mem(w);
}

void attach_buffer(Window *w, Buffer *b) {
    w->buffer = b;
    b->nwindows++;
    set_cursor(w, b->first, 0);
    w->top = b->first;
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
