// Undo by replaying the last command's records through the change primitives,
// which record the reverse as they go: undoing twice redoes.  An undo is done
// whole or not at all: one stopped part-way takes back what it did.  Also the
// loading of a whole new text, which leaves nothing to undo.
#include "undo/undo.h"
#include "core/input.h"
#include "display/message.h"
#include "display/windows.h"
#include "text/marks.h"
#include "text/model.h"
#include "undo/bufferwindows.h"

namespace {

// Applies one record; false when the primitive could not be carried out (it
// has reported why), and the record then still owns what it held.
bool apply_change(Window *window, ChangeRecord *record) {
    Buffer *buffer = window->buffer;
    ChangeRecord *newest = buffer->changes;
    switch (record->type) {
    case CHANGE_LINES: {
        Line *line = line_at(buffer, record->line_number);
        // The lines had been at the end of the buffer: they go back before the tail.
        if (record->line_number > buffer_lines(buffer) && record->removed) line = buffer->tail;
        replace_lines(window, line, record->added, record->removed);
        if (buffer->changes == newest) return false;
        record->removed = nullptr;
        return true;
    }
    case CHANGE_TEXT: {
        Line *line = line_at(buffer, record->line_number);
        replace_text(window, line, record->start, record->length, record->old_text);
        if (buffer->changes == newest) return false;
        free_mem(record->old_text);
        record->old_text = nullptr;
        return true;
    }
    case CHANGE_INSERT: {
        Line *line = line_at(buffer, record->line_number);
        replace_text(window, line, record->start, record->length, u"");
        return buffer->changes != newest;
    }
    case CHANGE_CURSOR: {
        Line *line = line_at(buffer, record->cursor_line);
        set_cursor(window, line, record->cursor_index);
        // The command's first record: a buffer that held no lines before it
        // holds none again.
        buffer->no_lines = record->no_lines;
        return true;
    }
    default: show_error(window, u"Internal error in undo: invalid change type. This is serious."); return true;
    }
}

// Applies *list newest first, each record given back once applied, up to a
// record that cannot be applied or, when the user may stop the walk, up to
// a stop; *list is left at the first record not applied.
bool apply_records(Window *window, ChangeRecord **list, bool stoppable) {
    while (*list) {
        if (stoppable && interrupt_requested()) return false;
        ChangeRecord *record = *list;
        ChangeRecord *older = record->next;
        if (!apply_change(window, record)) return false;
        free_change(record);
        *list = older;
    }
    return true;
}

// A line by a number that outlives it, for the same text line for line has
// the same lines at the same numbers; the tail stays the tail, and no line
// (a window's top not placed yet) stays none.
constexpr uint32_t NO_LINE = 0;

uint32_t number_of(const Line *line) { return line ? line_number(line) : NO_LINE; }

Line *line_numbered(Buffer *buffer, uint32_t number) {
    if (number == NO_LINE) return nullptr;
    return number == TAIL_NUMBER ? buffer->tail : line_at(buffer, number);
}

struct WindowPlace {
    Window *window;
    uint32_t cursor_line;
    int32_t cursor_index;
    uint32_t top;
    uint32_t bottom;
    int32_t skip_rows;
    int32_t want_col;
    uint32_t set_want_col;
};

// What follows the lines of a buffer, as it stood before an undo.  Taking a
// stopped undo back makes the text what it was, but not the rest: lines
// taken out lose their marks, and cursors and tops on them move to the
// lines that take their place.
struct Places {
    WindowPlace *windows;
    int32_t count;
    Mark marks[BUFFER_MARKS];
    uint32_t mark_lines[BUFFER_MARKS];
    uint32_t context_set;
    int32_t context_index;
    uint32_t context_line;
    uint32_t modified;
    bool no_lines;
};

// False when there is no memory to note the windows in.
bool note_places(Window *window, Places *places) {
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

void restore_places(Buffer *buffer, const Places &places) {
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

void append_older(Buffer *buffer, ChangeRecord *older) {
    ChangeRecord **end = &buffer->changes;
    while (*end) end = &(*end)->next;
    *end = older;
}

// Takes back what a stopped undo did.  Its own records, applied newest first
// with no stop, make the text what it was before it; the records they leave
// behind are those it had undone, and go in front of the ones it never
// reached, so that the undo list is the whole change again.
//
// When memory runs out on the way back, the text is part-way undone, and
// the list kept is still the way to the text before the change: the records
// left behind so far, then the unreached ones.  The text the change made is
// what is given up, for a command can make it again from the text before
// it, but nothing makes that text again from the change.  False then.
bool take_back(Window *window, ChangeRecord *unreached, const Places &before) {
    Buffer *buffer = window->buffer;
    ChangeRecord *done = buffer->changes;
    buffer->changes = nullptr;
    bool whole = apply_records(window, &done, false);
    free_changes(done);
    append_older(buffer, unreached);
    if (whole) restore_places(buffer, before);
    return whole;
}

} // namespace

void free_changes(ChangeRecord *list) {
    while (list) {
        ChangeRecord *older = list->next;
        if (list->type == CHANGE_LINES) free_lines(list->removed);
        if (list->type == CHANGE_TEXT) free_mem(list->old_text);
        free_change(list);
        list = older;
    }
}

// When the user stops it, or memory runs out half-way, what was undone is
// taken back at once: the text, the cursors, the marks and the modified flag
// are as before the undo, and the next undo undoes the whole change.
void undo(Window *window) {
    Buffer *buffer = window->buffer;
    if (buffer->nlevels != 0) {
        show_error(window, u"Internal error: undo called with nlevels != 0");
        return;
    }
    Places before{};
    if (!note_places(window, &before)) return;
    ChangeRecord *list = buffer->changes;
    buffer->changes = nullptr;
    // A refusal changes nothing, the undo list included.
    if (!begin_command(window)) {
        buffer->changes = list;
        free_mem(before.windows);
        return;
    }
    bool whole = apply_records(window, &list, true) || take_back(window, list, before);
    end_command(window);
    free_mem(before.windows);
    if (!whole) {
        // Said instead of "Interrupted", which would hide it.
        report_interrupt = 0;
        show_error(window, u"Not enough memory: the text is part-way undone; u undoes the rest");
    }
    redraw_buffer_windows(buffer);
}

void replbuffer(Window *window, Line *chain) {
    Buffer *buffer = window->buffer;
    if (!chain) {
        show_error(window, u"Internal error: replbuffer called with no lines");
        return;
    }
    if (buffer->nlevels != 0) {
        show_error(window, u"Internal error: replbuffer called with nlevels != 0");
        return;
    }
    free_changes(buffer->changes);
    buffer->changes = nullptr;
    if (!replace_all_lines(buffer, chain)) {
        free_lines(chain);
        return;
    }
    each_buffer_window(window, [&](Window *w) {
        set_cursor(w, buffer->first, 0);
        w->top = buffer->first;
        w->bottom = buffer->tail;
    });
    buffer->flags &= ~BUF_MODIFIED;
    clear_marks(buffer);
}
