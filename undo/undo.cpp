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
#include "undo/places.h"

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
bool take_back(Window *window, ChangeRecord *unreached, const UndoPlaces &before) {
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
    UndoPlaces before{};
    if (!note_places(window, &before)) return;
    ChangeRecord *list = buffer->changes;
    buffer->changes = nullptr;
    // A refusal changes nothing, the undo list included.
    if (!begin_command(window)) {
        buffer->changes = list;
        free_places(&before);
        return;
    }
    bool whole = apply_records(window, &list, true) || take_back(window, list, before);
    end_command(window);
    free_places(&before);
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
