// Places noted by line number before an undo and put back after one that
// was taken back.
#include "undo/places.h"

#include "undo/bufferwindows.h"

namespace {

// A line by a number that outlives it, for the same text line for line has
// the same lines at the same numbers; the tail stays the tail, and no line
// (a window's top not placed yet) stays none.
constexpr uint32_t NO_LINE = 0;

uint32_t number_of(const Line *line) { return line ? line_number(line) : NO_LINE; }

Line *line_numbered(Buffer *buffer, uint32_t number) {
    if (number == NO_LINE) return nullptr;
    return number == TAIL_NUMBER ? buffer->tail : line_at(buffer, number);
}

} // namespace

bool note_places(Window *window, UndoPlaces *places) {
    Buffer *buffer = window->buffer;
    int32_t count = 0;
    each_buffer_window(window, [&](Window *) { ++count; });
    places->windows = static_cast<WindowPlace *>(alloc_mem(static_cast<size_t>(count) * sizeof(WindowPlace)));
    if (!places->windows) return false;
    places->count = 0;
    each_buffer_window(window, [&](Window *w) {
        places->windows[places->count++] = WindowPlace{w,
                                                       number_of(w->cursor->line),
                                                       w->cursor->index,
                                                       number_of(w->top),
                                                       number_of(w->bottom),
                                                       w->skip_rows,
                                                       w->want_col,
                                                       w->set_want_col};
    });
    for (int i = 0; i < BUFFER_MARKS; ++i) {
        places->marks[i] = buffer->marks[i];
        places->mark_lines[i] = buffer->marks[i].name ? line_number(buffer->marks[i].pos.line) : NO_LINE;
    }
    places->context_set = buffer->context_set;
    places->context_index = buffer->context_mark.index;
    places->context_line = buffer->context_set == 1 ? line_number(buffer->context_mark.line) : NO_LINE;
    places->modified = buffer->flags & BUF_MODIFIED;
    places->no_lines = buffer->no_lines;
    return true;
}

void restore_places(Buffer *buffer, const UndoPlaces &places) {
    for (int32_t i = 0; i < places.count; ++i) {
        const WindowPlace &p = places.windows[i];
        Window *w = p.window;
        set_cursor(w, line_numbered(buffer, p.cursor_line), p.cursor_index);
        w->top = line_numbered(buffer, p.top);
        w->bottom = line_numbered(buffer, p.bottom);
        w->skip_rows = p.skip_rows;
        w->want_col = p.want_col;
        w->set_want_col = p.set_want_col;
    }
    for (int i = 0; i < BUFFER_MARKS; ++i) {
        buffer->marks[i] = places.marks[i];
        if (places.marks[i].name) buffer->marks[i].pos.line = line_numbered(buffer, places.mark_lines[i]);
    }
    buffer->context_set = places.context_set;
    if (places.context_set == 1)
        buffer->context_mark = Position{line_numbered(buffer, places.context_line), places.context_index};
    buffer->flags = (buffer->flags & ~BUF_MODIFIED) | places.modified;
    buffer->no_lines = places.no_lines;
}

void free_places(UndoPlaces *places) {
    free_mem(places->windows);
    places->windows = nullptr;
}
