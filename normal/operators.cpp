// The operators: delete, change, yank and shift over the text a motion
// covered, given in buffer order with the motion's type.
#include "normal/operators.h"

#include <cstdarg>

#include "core/insert.h"
#include "core/startup.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/windows.h"
#include "normal/motions.h"
#include "normal/normal.h"
#include "params/params.h"
#include "text/chars.h"
#include "undo/undo.h"
#include "undo/yank.h"

namespace {

// What '.' types again: the operator, the count when one was given, then the
// motion key and its argument character (a 0 argument leaves no trace).
// The motion key may be a special key (d<Down>), the argument a character
// beyond 16 bits.
void record_repeat(int32_t state, int32_t op, int32_t count_given, int32_t key, int32_t argument) {
    GrowString prefix = {};
    if (count_given != 0)
        gs_format(&prefix, u"%c%ld", op, count_given);
    else
        gs_format(&prefix, u"%c", op);
    repeat_as(state, gs_text(&prefix));
    gs_free(&prefix);
    kf_put(&repeat_text, key);
    repeat_add_char(argument);
}

// An exclusive motion leaves its last character out; the end then names the
// last code unit taken, the second half of a surrogate pair included.  False
// when nothing is left (a motion that ended where it started).
bool make_inclusive(Position start, Position *end) {
    if (motion_type == MOTION_LINEWISE) return true;
    if (motion_type == MOTION_EXCLUSIVE) {
        if (end->line == start.line && end->index == start.index) return false;
        char_back(end);
        if (position_before(end, &start)) return false;
    }
    const char16_t *text = end->line->text;
    if (text[end->index]) end->index = char_end(text, end->index) - 1;
    return true;
}

// A bad buffer name has been reported by the lookup; only a failure after it
// is for want of memory.
bool store_range(Position start, Position end, bool shift_numbered, const char16_t *no_memory) {
    if (!yank_lookup(yank_name)) return false;
    if (shift_numbered) yank_shift_numbered();
    if (yank_store(current_buffer, start, end, motion_type != MOTION_LINEWISE, yank_name)) return true;
    show_error(current_window, u"%s", no_memory);
    return false;
}

// The end line's text after the end index takes the place of the start
// line's text from the start index; the lines after the start line up to the
// end line go.
void delete_across_lines(Window *w, Position start, Position end, int32_t n) {
    if (!begin_command(w)) return;
    replace_text(w, end.line, 0, end.index + 1, u"");
    replace_text(w, start.line, start.index, static_cast<int32_t>(wstr_len(start.line->text)), end.line->text);
    replace_lines(w, line_next(start.line), n - 1, nullptr);
    end_command(w);
}

void delete_chars(Window *w, Position start, Position end, int32_t n) {
    // The undo record keeps the place left of the start, where the cursor
    // lands when the start was the last character.
    set_cursor(w, start.line, char_before(start.line->text, start.index));
    if (n == 1)
        replace_text(w, start.line, start.index, end.index - start.index + 1, u"");
    else
        delete_across_lines(w, start, end, n);
    if (start.index > 0) cursor_right(w, false);
}

void delete_whole_lines(Window *w, Position start, int32_t n) {
    set_cursor(w, start.line, 0);
    replace_lines(w, start.line, n, nullptr);
    line_start(w, true);
}

// cc keeps the first line's indentation, all of it even on a line of blanks.
void change_whole_lines(Window *w, Position start, Position end) {
    int32_t n = line_distance(start.line, end.line);
    if (n > 1) replace_lines(w, line_next(start.line), n - 1, nullptr);
    Line *line = start.line;
    int32_t k = 0;
    while (is_space_or_tab(line->text[k])) ++k;
    replace_text(w, line, k, static_cast<int32_t>(wstr_len(line->text)), u"");
    set_cursor(w, line, k);
    w->set_want_col = 1;
    redraw_buffer_windows(w->buffer);
}

} // namespace

void shift_op(int32_t op, int32_t motion_key, int32_t argument, int32_t count_given, Position start, Position end) {
    Window *w = current_window;
    shift_lines(op, start.line, end.line);
    // Shifting upwards (<k) leaves the cursor on the first shifted line too.
    set_cursor(w, start.line, 0);
    line_start(w, true);
    redraw_buffer_windows(w->buffer);
    record_repeat(2, op, count_given, motion_key, argument);
}

void delete_op(int32_t motion_key, int32_t argument, int32_t count_given, Position start, Position end) {
    Window *w = current_window;
    Line *typed_on = w->cursor->line;
    record_repeat(2, u'd', count_given, motion_key, argument);
    if (!make_inclusive(start, &end)) return;
    int32_t n = line_distance(start.line, end.line);
    if (!store_range(start, end, true, u"Not enough memory to perform delete")) return;
    bool linewise = motion_type == MOTION_LINEWISE;
    if (linewise)
        delete_whole_lines(w, start, n);
    else
        delete_chars(w, start, end, n);
    // The cursor's screen row is known only for the line it was typed on.
    if (!linewise && n == 1 && start.line == typed_on)
        redraw_cursor_line(w);
    else
        redraw_buffer_windows(w->buffer);
}

// The command stays open: insert mode closes it on Escape.
void change_op(int32_t motion_key, int32_t argument, int32_t count_given, Position start, Position end) {
    Window *w = current_window;
    // A bad buffer name must not leave the user typing into the text.
    if (!yank_lookup(yank_name)) return;
    if (!begin_command(w)) return;
    if (motion_type == MOTION_LINEWISE) {
        if (!store_range(start, end, true, u"Not enough memory to perform change")) {
            end_command(w);
            return;
        }
        change_whole_lines(w, start, end);
    } else {
        bool append = motion_type == MOTION_INCLUSIVE && at_line_end(&end);
        delete_op(motion_key, argument, count_given, start, end);
        if (append) cursor_right(w, true);
    }
    record_repeat(0, u'c', count_given, motion_key, argument);
    insert_begin(false);
}

void yank_op(Position start, Position end) {
    int32_t n = line_distance(start.line, end.line);
    if ((message_state & MS_REPORT) && n > param_value(P_REPORT)) show_message(current_window, u"%ld lines yanked", n);
    if (!make_inclusive(start, &end)) return;
    store_range(start, end, false, u"Not enough memory to yank text");
}
