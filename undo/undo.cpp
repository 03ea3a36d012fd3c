// Undo by replaying the last command's records through the change primitives,
// which record the reverse as they go: undoing twice redoes.  Also the loading
// of a whole new text, which leaves nothing to undo.
#include "undo/undo.h"
#include "core/input.h"
#include "display/message.h"
#include "display/windows.h"
#include "text/marks.h"
#include "text/model.h"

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

// When memory runs out half-way, or the user stops it once a record is
// undone, the rest of the list is given up: what was undone so far is
// itself recorded, so a second undo puts it back.
void undo(Window *window) {
    Buffer *buffer = window->buffer;
    if (buffer->nlevels != 0) {
        show_error(window, u"Internal error: undo called with nlevels != 0");
        return;
    }
    ChangeRecord *list = buffer->changes;
    buffer->changes = nullptr;
    // A refusal changes nothing, the undo list included.
    if (!begin_command(window)) {
        buffer->changes = list;
        return;
    }
    bool applied = false;
    while (list) {
        ChangeRecord *older = list->next;
        if ((applied && interrupt_requested()) || !apply_change(window, list)) {
            free_changes(list);
            break;
        }
        free_change(list);
        list = older;
        applied = true;
    }
    end_command(window);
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
    Window *w = window;
    do {
        if (w->buffer == buffer) {
            set_cursor(w, buffer->first, 0);
            w->top = buffer->first;
            w->bottom = buffer->tail;
        }
        w = next_window(w);
    } while (w && w != window);
    buffer->flags &= ~BUF_MODIFIED;
    clear_marks(buffer);
}
