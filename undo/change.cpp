// The two change primitives and the command brackets around them.  Every text
// change passes through here, so this is where line numbers, marks and the
// cursors of all windows are kept valid, and where the undo list is recorded.
#include <cstring>

#include "core/input.h"
#include "core/startup.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/windows.h"
#include "normal/normal.h"
#include "params/params.h"
#include "text/marks.h"
#include "text/model.h"
#include "undo/bufferwindows.h"
#include "undo/undo.h"

int32_t lines_delta = 0;

namespace {

// The first change of a new command: the previous command's undo list goes.
bool start_new_command(Window *window) {
    Buffer *buffer = window->buffer;
    if (buffer->flags & BUF_NOEDIT) {
        show_error(window, u"Edit not allowed!");
        return false;
    }
    free_changes(buffer->changes);
    buffer->changes = nullptr;
    return true;
}

void push_change(Buffer *buffer, ChangeRecord *record) {
    record->next = buffer->changes;
    buffer->changes = record;
}

void fail_text_change(ChangeRecord *record, char16_t *old_text) {
    free_mem(old_text);
    free_change(record);
    input_state = STATE_NORMAL;
}

// Moves the tail of the text (terminator included) d places, growing the line
// first when it widens.
bool shift_tail(Line *line, int32_t from, int32_t length, int32_t d) {
    if (d > 0 && !grow_line_of(line, length, d)) return false;
    if (d != 0)
        std::memmove(line->text + from + d, line->text + from,
                     static_cast<size_t>(length - from + 1) * sizeof(char16_t));
    return true;
}

// A cursor past the new end of a shortened line would read beyond its text.
void clamp_cursors(Window *window, Line *line, int32_t length) {
    each_buffer_window(window, [&](Window *w) {
        if (w->cursor->line == line && w->cursor->index > length) w->cursor->index = length;
    });
}

// The run of lines a replace_lines call takes out.
struct Run {
    Line *first;
    Line *last;  // the first line when the run is empty
    Line *after; // the line that follows the run
    int32_t count;
};

Run measure_run(Buffer *buffer, Line *first, int32_t count) {
    Run run{first, first, first, 0};
    for (Line *l = first; run.count < count && l != buffer->tail; l = line_next(l)) {
        run.last = l;
        run.after = line_next(l);
        ++run.count;
    }
    return run;
}

// Windows that can still see their cursor line are told which of the run it
// was (1 for the first); the cursor is placed again once the new lines are in.
void detach_run(Window *window, const Run &run) {
    Buffer *buffer = window->buffer;
    Line *l = run.first;
    for (int32_t k = 1; k <= run.count; ++k, l = line_next(l)) {
        drop_marks(l, buffer);
        each_buffer_window(window, [&](Window *w) {
            if (w->cursor->line == l) {
                w->cursor->line = nullptr;
                w->cursor->index = k;
            }
        });
    }
}

// The screen rows of the lines going out and coming in, measured in the
// window of the change, and only once some window shows the change: a
// change far from every window (a large paste below them) measures nothing.
struct ChangeRows {
    bool known;
    int old_rows;
    int new_rows;
};

void measure_rows(Window *window, const Run &run, Line *chain, ChangeRows *rows) {
    if (rows->known) return;
    rows->known = true;
    Line *l = run.first;
    for (int32_t k = 0; k < run.count; ++k, l = line_next(l)) rows->old_rows += line_rows(window, l);
    for (l = chain; l; l = line_next(l)) rows->new_rows += line_rows(window, l);
}

// Lets a window that shows the change move its screen rows instead of
// redrawing everything below it.
void scroll_for_change(Window *window, Window *w, const Run &run, Line *chain, ChangeRows *rows) {
    if (!w->top || !w->bottom) return;
    if (line_before(run.first, w->top) || !line_before(run.last, w->bottom)) return;
    measure_rows(window, run, chain, rows);
    int old_rows = rows->old_rows, new_rows = rows->new_rows;
    int r = rows_between(w, w->top, run.first);
    int limit = static_cast<int>(w->rows) - 2;
    if (old_rows < new_rows && r > 0 && (new_rows - old_rows) + r < limit)
        insert_rows(w, r, new_rows - old_rows);
    else if (new_rows < old_rows && (old_rows - new_rows) + r < limit)
        delete_rows(w, r, old_rows - new_rows);
}

bool in_run(const Line *line, const Run &run) {
    return line && !line_before(line, run.first) && !line_before(run.last, line);
}

// Before the run leaves the buffer, while its lines can still be ordered: a
// top or bottom on the run is set aside (null) to be placed again after.
void set_aside_places(Window *window, const Run &run) {
    each_buffer_window(window, [&](Window *w) {
        if (in_run(w->top, run)) w->top = nullptr;
        if (in_run(w->bottom, run)) w->bottom = nullptr;
    });
}

// After the lines are linked: a cursor that was on the run goes to the new
// line that took its line's place, or, past the new lines, to the line after
// them (the last line when there is none); tops and bottoms that were on the
// run follow.
void replace_cursors(Window *window, const Run &run, Line *before, int32_t added) {
    Buffer *buffer = window->buffer;
    each_buffer_window(window, [&](Window *w) {
        if (!w->cursor->line) {
            int32_t steps = w->cursor->index <= added ? w->cursor->index : added + 1;
            Line *l = before;
            for (; steps > 0 && line_next(l) != buffer->tail; --steps) l = line_next(l);
            set_cursor(w, l, 0);
            line_start(w, true);
        }
        if (!w->top) w->top = w->cursor->line;
        if (!w->bottom) w->bottom = run.after;
    });
}

} // namespace

void record_cursor(Window *window) {
    ChangeRecord *record = new_change();
    if (!record) return;
    record->type = CHANGE_CURSOR;
    record->cursor_line = line_number(window->cursor->line);
    record->cursor_index = window->cursor->index;
    record->no_lines = window->buffer->no_lines;
    push_change(window->buffer, record);
}

// lines_delta starts again only with the outermost command, so that a command
// made of nested ones (the global command) reports all the lines it changed.
bool begin_command(Window *window) {
    Buffer *buffer = window->buffer;
    if (buffer->nlevels == 0) {
        if (!start_new_command(window)) return false;
        lines_delta = 0;
    }
    ++buffer->nlevels;
    record_cursor(window);
    return true;
}

void end_command(Window *window) {
    Buffer *buffer = window->buffer;
    if (buffer->nlevels == 0) {
        show_error(window, u"Internal error: too many \"end_command\"s");
        return;
    }
    if (--buffer->nlevels == 0) report_lines(window);
}

void report_lines(Window *window) {
    if (!(message_state & MS_REPORT)) return;
    long report = static_cast<long>(param_value(P_REPORT));
    long delta = lines_delta;
    if (delta > report)
        show_message(window, u"%ld more lines", static_cast<int32_t>(delta));
    else if (-delta > report)
        show_message(window, u"%ld fewer lines", static_cast<int32_t>(-delta));
}

void replace_text(Window *window, Line *line, int32_t start, int32_t replaced, const char16_t *text) {
    Buffer *buffer = window->buffer;
    if (buffer->nlevels == 0) {
        if (!start_new_command(window)) return;
        record_cursor(window);
    }
    ChangeRecord *record = new_change();
    if (!record) return;
    int32_t length = static_cast<int32_t>(wstr_len(line->text));
    if (replaced > length - start) replaced = length - start;
    if (replaced < 0) replaced = 0;
    char16_t *old_text = nullptr;
    record->type = CHANGE_INSERT;
    if (replaced > 0) {
        old_text = alloc_wchars(static_cast<size_t>(replaced) + 1);
        if (!old_text) return fail_text_change(record, nullptr);
        std::memcpy(old_text, line->text + start, static_cast<size_t>(replaced) * sizeof(char16_t));
        old_text[replaced] = 0;
        record->type = CHANGE_TEXT;
        record->old_text = old_text;
    }
    // Text taken from this very line would move under our feet when it grows.
    char16_t *own_copy = nullptr;
    if (text >= line->text && text < line->text + line_capacity(line)) {
        own_copy = dup_string(text);
        if (!own_copy) return fail_text_change(record, old_text);
        text = own_copy;
    }
    int32_t added = static_cast<int32_t>(wstr_len(text));
    record->line_number = line_number(line);
    record->start = start;
    record->length = added;
    if (!shift_tail(line, start + replaced, length, added - replaced)) {
        free_mem(own_copy);
        return fail_text_change(record, old_text);
    }
    std::memcpy(line->text + start, text, static_cast<size_t>(added) * sizeof(char16_t));
    free_mem(own_copy);
    ++text_generation;
    last_text_edit = TextEdit{line, start, replaced, added, text_generation};
    if (added > 0) buffer->no_lines = false;
    buffer->flags |= BUF_MODIFIED;
    window->moved = 1;
    push_change(buffer, record);
    clamp_cursors(window, line, length - replaced + added);
}

void replace_lines(Window *window, Line *first, int32_t taken, Line *chain) {
    Buffer *buffer = window->buffer;
    if (buffer->nlevels == 0) {
        if (!start_new_command(window)) return;
        lines_delta = 0;
        record_cursor(window);
    }
    ChangeRecord *record = new_change();
    if (!record) return;
    record->type = CHANGE_LINES;
    int32_t added = 0;
    for (Line *l = chain; l; l = line_next(l)) ++added;
    Line *before = line_prev(first);
    Run run = measure_run(buffer, first, taken);
    // A buffer always keeps one line.  The line is made before anything is
    // touched, so that running out of memory leaves every window as it was.
    Line *made = nullptr;
    if (added == 0 && before == buffer->head && run.after == buffer->tail) {
        chain = made = new_line(1);
        if (!chain) {
            show_error(window, u"Can't get memory to delete lines");
            free_change(record);
            return;
        }
        added = 1;
    }
    if (!splice_room(buffer, before, run.after, added)) {
        free_lines(made);
        free_change(record);
        return;
    }
    record->line_number = line_number(before) + 1;
    detach_run(window, run);
    ChangeRows rows{};
    each_buffer_window(window, [&](Window *w) { scroll_for_change(window, w, run, chain, &rows); });
    record->added = added;
    if (run.count > 0) set_aside_places(window, run);
    splice_lines(buffer, before, run.after, chain, &record->removed); // cannot fail: the room is there
    // The line made for an emptied buffer stands for no line at all.
    buffer->no_lines = made != nullptr || (buffer->no_lines && added == 0);
    buffer->flags |= BUF_MODIFIED;
    window->moved = 1;
    push_change(buffer, record);
    if (run.count > 0) replace_cursors(window, run, before, added);
    lines_delta += added - run.count;
    if (buffer->nlevels == 0) report_lines(window);
}
