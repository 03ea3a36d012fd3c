// Insert mode: typed keys become text before the cursor.  One key costs work
// in proportion to its line: the text primitive changes that line only, and
// the line's rows are rebuilt and compared with the screen rather than the
// whole window, unless the line's height changed.
#include "core/insert.h"

#include "console/keys.h"
#include "core/input.h"
#include "core/startup.h"
#include "display/cursor.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/windows.h"
#include "normal/motions.h"
#include "normal/normal.h"
#include "normal/operators.h"
#include "params/params.h"
#include "text/chars.h"
#include "undo/undo.h"

Position insert_start = {nullptr, 0};

namespace {

uint32_t insert_literal = 0;
uint32_t insert_name_next = 0;

// The line is rebuilt before the cursor is measured again, so that
// redraw_cursor_line still knows the height the line had and redraws the
// windows as well when it changed.
void redraw_changed_line(Window *w) {
    redraw_cursor_line(w);
    compute_cursor(w);
}

int shift_indent(Window *w, int32_t key) {
    Position *c = w->cursor;
    if (c->index > new_line_indent) {
        alert(w);
        return 1;
    }
    int32_t n = get_indent(c->line);
    int64_t step = param_value(P_SHIFTWIDTH);
    if (key == CTRL_D)
        n = n < step ? 0 : indent_moved(n, -step);
    else
        n = indent_moved(n, step);
    int32_t index = set_indent(c->line, n);
    new_line_indent = index;
    set_cursor(w, c->line, index);
    if (c->line == insert_start.line && insert_start.index > index) insert_start.index = index;
    redraw_changed_line(w);
    record_typed(key);
    return 1;
}

int erase_left(Window *w) {
    Position *c = w->cursor;
    bool at_limit = c->line == insert_start.line ? c->index <= insert_start.index : c->index == 0;
    if (at_limit) {
        alert(w);
        return 1;
    }
    cursor_left(w);
    if (c->index < new_line_indent) --new_line_indent;
    replace_text(w, c->line, c->index, char_end(c->line->text, c->index) - c->index, empty_text);
    record_typed(CTRL_H);
    redraw_changed_line(w);
    if (w->cursor_col == 0) redraw_buffer_windows(current_buffer);
    return 1;
}

int break_line(Window *w) {
    record_typed(CTRL_J);
    Line *line = w->cursor->line;
    int32_t index = w->cursor->index;
    int32_t indent = new_line_indent;
    if (!open_line(true)) {
        stuff_input(u"%c", KEY_ESCAPE);
        show_error(w, u"No buffer space - returning to command mode");
        return 1;
    }
    // Nothing was typed after the old line's automatic indentation: it goes.
    // Otherwise open_line has already shown the new line.
    if (index != indent || index == 0) return 1;
    replace_text(w, line, 0, index, empty_text);
    keep_cursor_visible(w);
    compute_cursor(w);
    redraw_buffer_windows(current_buffer);
    return 1;
}

// The partner is shown only while it is on the screen; the dispatcher puts
// the console cursor back once the key is done.
void show_match(Window *w) {
    Position *partner = match_bracket();
    if (!partner) {
        alert(w);
        return;
    }
    uint32_t n = line_number(partner->line);
    if (n < line_number(w->top) || n >= line_number(w->bottom)) return;
    Position here = *w->cursor;
    redraw_buffer_windows(current_buffer);
    set_cursor(w, partner->line, partner->index);
    compute_cursor(w);
    place_cursor(w);
    set_cursor(w, here.line, here.index);
    compute_cursor(w);
}

bool wraps_here(Window *w, int32_t key) {
    int32_t margin = param_value(P_WRAPMARGIN);
    if ((key != u' ' && key != u'\t') || margin == 0) return false;
    return w->cursor->index >= static_cast<int64_t>(w->columns) - margin;
}

int insert_typed(Window *w, int32_t key) {
    insert_literal = 0;
    if (wraps_here(w, key)) {
        // The blank is recorded in place of the break, so that typing the
        // insertion again breaks the line again.
        insert_key(CTRL_J);
        if (kf_has_unread(&insert_record)) --insert_record.length;
        record_typed(key);
        return 1;
    }
    Position *c = w->cursor;
    replace_text(w, c->line, c->index, 0, one_char(key));
    insert_char_on_screen(w, static_cast<char16_t>(key));
    redraw_cursor_line(w);
    record_typed(key);
    if (param_value(P_SHOWMATCH) && (key == u')' || key == u']' || key == u'}')) show_match(w);
    cursor_right(w, true);
    return 1;
}

// A count on the insert command types the insertion again, key by key, as
// part of the same change.  A count far beyond what anyone types is cut so
// that the copies stay within a bound a key can afford.
constexpr size_t MAX_REPEATED_KEYS = 20000;

KeyFifo repeated_keys = {};

void repeat_insertion() {
    int32_t times = insert_repeat;
    insert_repeat = 1;
    if (times <= 1 || !kf_copy(&repeated_keys, &insert_record)) return;
    size_t per_copy = repeated_keys.length + (insert_repeat_lines ? 1 : 0);
    if (per_copy == 0) return;
    size_t copies = static_cast<size_t>(times - 1);
    if (copies * per_copy > MAX_REPEATED_KEYS) copies = MAX_REPEATED_KEYS / per_copy;
    for (size_t r = 0; r < copies && input_state == STATE_INSERT; ++r) {
        if (insert_repeat_lines) insert_key(CTRL_M);
        for (uint32_t k = 0; k < repeated_keys.length && input_state == STATE_INSERT; ++k)
            insert_key(repeated_keys.keys[k]);
    }
}

int leave_insert(Window *w) {
    repeat_insertion();
    w->set_want_col = 1;
    Position *c = w->cursor;
    if (new_line_indent > 0 && c->index == new_line_indent && c->line->text[c->index] == 0) {
        replace_text(w, c->line, 0, new_line_indent, empty_text);
        line_start(w, false);
    }
    new_line_indent = 0;
    cursor_left(w);
    if (c->line->text[c->index] == 0) cursor_left(w);
    input_state = STATE_NORMAL;
    end_command(w);
    finish_typing(w);
    return 1;
}

// Help ends the insertion as Escape does and opens the help, as it does in
// normal mode.
int help_key(Window *w) {
    leave_insert(w);
    settle_cursor(w);
    normal_key(K_HELP);
    return 1;
}

// Insert goes on replacing, in the same change; a count on the command is
// not carried over into the other mode.
int to_replace(Window *w) {
    compute_cursor(w);
    if (!replace_continue()) {
        alert(w);
        return 1;
    }
    record_typed(K_INSERT);
    insert_repeat = 1;
    new_line_indent = 0;
    return 1;
}

// A move ends the insertion where it stands and begins another at the new
// place, as in vim: the automatic indentation of a line left with nothing
// after it goes, as on Escape, and the count on the command is dropped.
int move_key(Window *w, int32_t key) {
    Position *c = w->cursor;
    Line *left = c->line;
    bool only_indent = new_line_indent > 0 && c->index == new_line_indent && left->text[c->index] == 0;
    if (!typing_move(w, key)) return 1;
    if (only_indent && c->line != left) {
        replace_text(w, left, 0, new_line_indent, empty_text);
        redraw_buffer_windows(current_buffer);
    }
    insert_repeat = 1;
    new_line_indent = 0;
    if (begin_again(w, u"i")) insert_start = *c;
    return 1;
}

int special_key(Window *w, int32_t key) {
    switch (key) {
    case K_HELP: return help_key(w);
    case K_DELETE: return typing_delete(w);
    case K_INSERT: return to_replace(w);
    default: return move_key(w, key);
    }
}

// After Ctrl-V a special key goes in as its name, <Up> and the like, as the
// characters it is written with.
int insert_name(Window *w, int32_t key) {
    const char16_t *name = special_key_name(key);
    if (!name) {
        insert_literal = 0;
        alert(w);
        return 1;
    }
    unrecord_literal();
    insert_typed(w, u'<');
    for (; *name; ++name) insert_typed(w, *name);
    return insert_typed(w, u'>');
}

} // namespace

int32_t insert_repeat = 1;
bool insert_repeat_lines = false;

void reset_insert_state() {
    insert_start = {nullptr, 0};
    kf_free(&repeated_keys);
    insert_literal = 0;
    insert_name_next = 0;
    insert_repeat = 1;
    insert_repeat_lines = false;
}

void insert_begin(bool from_line_start) {
    insert_repeat = 1;
    insert_repeat_lines = false;
    insert_start = *current_window->cursor;
    if (from_line_start) insert_start.index = 0;
    kf_clear(&insert_record);
    insert_literal = 0;
    insert_name_next = 0;
    input_state = STATE_INSERT;
    // Up and Down in insert mode keep the column the insertion began at.
    current_window->set_want_col = 1;
}

void insert_continue() {
    insert_start = *current_window->cursor;
    insert_literal = 0;
    insert_name_next = 0;
    input_state = STATE_INSERT;
}

int insert_key(int32_t key) {
    Window *w = current_window;
    // A paste is text: its control characters go in as if each came after
    // Ctrl-V (and are recorded so), only its line ends break the line.
    bool pasted_control = (key < 32 || key == KEY_DEL) && key != CTRL_M && key != CTRL_J;
    if (key_pasted && pasted_control && !insert_literal && !insert_name_next) {
        record_typed(CTRL_V);
        insert_literal = 1;
    }
    if (typed_buffer_key(w, key, insert_literal, &insert_name_next)) return 0;
    if (is_key_code(key)) return insert_literal ? insert_name(w, key) : special_key(w, key);
    if (insert_literal) return insert_typed(w, key);
    switch (key) {
    case CTRL_D:
    case CTRL_T: return shift_indent(w, key);
    case CTRL_H:
    case KEY_DEL: return erase_left(w);
    case CTRL_J:
    case CTRL_M: return break_line(w);
    case CTRL_V:
        record_typed(CTRL_V);
        insert_literal = 1;
        return 0;
    case KEY_ESCAPE: return leave_insert(w);
    default: return insert_typed(w, key);
    }
}
