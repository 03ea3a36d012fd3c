// The normal-mode commands that are neither motions nor operators.
#include <cwctype>

#include "console/keys.h"
#include "core/insert.h"
#include "display/driver.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/windows.h"
#include "ex/ex.h"
#include "normal/normal.h"
#include "normal/operators.h"
#include "patterns/substitute.h"
#include "patterns/tags.h"
#include "text/chars.h"
#include "text/marks.h"
#include "undo/undo.h"
#include "undo/yank.h"

namespace {

// The index after n characters from index, or the line's end.
int32_t chars_after(const char16_t *text, int32_t index, int32_t n) {
    for (int32_t k = 0; k < n && text[index]; ++k) index = char_end(text, index);
    return index;
}

template <typename... Args>
void set_repeat(int32_t state, FormatText<std::type_identity_t<Args>...> format, Args... args) {
    GrowString text = {};
    gs_format(&text, runtime_format(format.text), args...);
    repeat_as(state, gs_text(&text));
    gs_free(&text);
}

void start_operator(int32_t key) {
    if (command_count != 0) operator_count = command_count;
    operator_start = *current_window->cursor;
    pending_operator = key;
}

// What '.' types: the recorded keys, then, for a change that ended in insert
// or replace mode, the keys that were typed there, and the Escape that ended
// it.
void repeat_last_change() {
    stuff_keys(repeat_text.keys + repeat_text.read_pos, repeat_text.length - repeat_text.read_pos);
    if (repeat_state != 2)
        stuff_keys(last_insertion.keys + last_insertion.read_pos, last_insertion.length - last_insertion.read_pos);
    if (repeat_state == 0) stuff_input(u"%c", KEY_ESCAPE);
}

// C, D, S and Y become an operator command on the same buffer name.
void type_macro(int32_t key) {
    // Only S and Y pass a count on: 3S on buffer a types "a3cc, while C types "acc$ without the
    // count, the second c being the operator.
    switch (key) {
    case u'C': stuff_input(u"\"%cc$", yank_name); break;
    case u'D': stuff_input(u"\"%cd$", yank_name); break;
    case u'S': stuff_input(u"\"%c%dcc", yank_name, count_or_one()); break;
    case u'Y': stuff_input(u"\"%c%dyy", yank_name, count_or_one()); break;
    default: break;
    }
}

// '.' after "1p puts from '2', then '3', up to '9'.
void put_command(Window *w, int32_t key) {
    yank_put(w, *w->cursor, key == u'P', yank_name);
    // The name advances before the keys are recorded, so "1p stores "21p: buffer 2, count 1, p.
    // From 8 it goes to 9 and then stays there.
    if (yank_name >= u'1' && yank_name <= u'8') yank_name++;
    set_repeat(2, u"\"%c%d%c", yank_name, count_or_one(), key);
}

void join_command(Window *w) {
    if (!join_lines()) alert(w);
    set_repeat(2, u"J");
    redraw_buffer_windows(w->buffer);
}

void substitute_chars(Window *w) {
    if (!begin_command(w)) return;
    int32_t n = count_or_one();
    Position *c = w->cursor;
    replace_text(w, c->line, c->index, chars_after(c->line->text, c->index, n) - c->index, empty_text);
    redraw_cursor_line(w);
    set_repeat(0, u"%lds", n);
    insert_begin(false);
}

void repeat_substitute_here(Window *w) {
    Line *line = w->cursor->line;
    repeat_substitute(w, line, line, empty_text);
    // The substitution may have changed the text under the cursor, so its index is set afresh.
    line_start(w, true);
    redraw_cursor_line(w);
}

// The next window down, wrapping, that has a text row besides its status row.
void next_window_command() {
    Window *w = next_window(current_window);
    while (w != current_window && w->rows < 2) w = next_window(w);
    // Window and buffer must change together. The cursor is brought inside the window's lines
    // before it is placed on the screen. If no other window qualifies, the search has come back to
    // the current one.
    current_window = w;
    current_buffer = w->buffer;
    keep_cursor_in_window(w);
    place_cursor(w);
}

void resize_command(Window *w, int32_t key) {
    switch (key) {
    case CTRL_O: resize_window(w, w->driver->rows); break;
    case CTRL_T:
        resize_window(w, -count_or_one());
        keep_cursor_in_window(w);
        break;
    case CTRL_W: resize_window(w, count_or_one()); break;
    default: break;
    }
}

// False only when o or O could not open a line. The other keys merely place the cursor, and a move
// that goes nowhere, such as a on an empty line, is no error.
bool start_insert_at(Window *w, int32_t key) {
    switch (key) {
    case u'A':
        // Passing true lets the cursor step onto the terminator, so that text is added after the
        // last character.
        while (cursor_right(w, true)) {
        }
        return true;
    case u'a': cursor_right(w, true); return true;
    case u'I': line_start(w, true); return true;
    case u'o':
    case u'O':
        if (key == u'o' ? open_line(false) : open_line_above()) return true;
        alert(w);
        // Closes the command insert_command began, because no insert mode will follow to do it.
        end_command(w);
        return false;
    default: return true;
    }
}

} // namespace

void repeat_as(int32_t state, const char16_t *text) {
    kf_clear(&repeat_text);
    kf_put_text(&repeat_text, text);
    repeat_state = state;
}

void repeat_add_char(int32_t argument) {
    char16_t units[2];
    if (argument == 0) return;
    int n = char_units(argument, units);
    for (int k = 0; k < n; ++k) kf_put(&repeat_text, units[k]);
}

int command_misc(int32_t key, int32_t argument) {
    Window *w = current_window;
    switch (key) {
    case CTRL_G: show_file_info(w); break;
    case CTRL_L:
    case CTRL_R: redraw_screen(); break;
    case CTRL_O:
    case CTRL_T:
    case CTRL_W: resize_command(w, key); break;
    case CTRL_Z: ex_suspend(w); break;
    case CTRL_RIGHT_BRACKET: tag_word_under_cursor(); break;
    case CTRL_CARET:
    case K_UNUSED8: ex_edit_alternate(w); break;
    case u'!':
    case u'<':
    case u'>':
    case u'c':
    case u'd':
    case u'y': start_operator(key); break;
    case u'"':
        // No buffer is called by a character beyond 16 bits; the name is
        // refused at once, as the commands that type it again (C, D, S, Y)
        // need one they can type.
        if (name_of_key(argument) == 0) {
            alert(w);
            break;
        }
        name_given = 1;
        given_name = name_of_key(argument);
        break;
    case u'&': repeat_substitute_here(w); break;
    case u'.': repeat_last_change(); break;
    case u'/':
    case u'?':
    case u':': cmdline_start(w, static_cast<char16_t>(key)); break;
    case u'@': yank_execute(w, name_of_key(argument), true); break;
    case u'C':
    case u'D':
    case u'S':
    case u'Y': type_macro(key); break;
    case u'J': join_command(w); break;
    case u'P':
    case u'p': put_command(w, key); break;
    case u'R':
    case u'r':
        set_repeat(key == u'r' ? 1 : 0, u"%c", key);
        replace_begin(key);
        break;
    case u's': substitute_chars(w); break;
    case u'Z':
        if (argument == u'Z')
            ex_xit(w);
        else
            alert(w);
        break;
    case u'g': next_window_command(); break;
    case u'm':
        if (!set_mark(name_of_key(argument), w->buffer, *w->cursor)) alert(w);
        break;
    case u'u':
    case K_UNUSED1: undo(w); break;
    case K_HELP: ex_help(w); break;
    default: alert(w); break;
    }
    return 1;
}

int delete_char_command(int32_t key, int32_t) {
    Window *w = current_window;
    int32_t n = count_or_one();
    bool before = key == u'X';
    set_repeat(2, u"%d%c", n, before ? u'X' : u'x');
    Line *line = w->cursor->line;
    int32_t to = w->cursor->index;
    if (before) {
        for (int32_t k = 0; k < n && cursor_left(w); ++k) {
        }
    } else {
        to = chars_after(line->text, to, n);
    }
    int32_t from = w->cursor->index;
    if (to == from) {
        alert(w);
        return 1;
    }
    Position start = {line, from};
    Position end = {line, to - 1};
    yank_shift_numbered();
    if (!yank_store(w->buffer, start, end, true, yank_name)) return 1;
    replace_text(w, line, from, to - from, empty_text);
    if (w->cursor->index > 0 && line->text[w->cursor->index] == 0) cursor_left(w);
    redraw_cursor_line(w);
    return 1;
}

int tilde_command(int32_t key, int32_t) {
    Window *w = current_window;
    set_repeat(2, u"%c", key);
    Position *cursor = w->cursor;
    const char16_t *text = cursor->line->text;
    int32_t length = char_end(text, cursor->index) - cursor->index;
    if (key != u'~' || length == 0) {
        alert(w);
        return 1;
    }
    // A character beyond the 16-bit range keeps its case: the wide-character
    // functions see only one half of it where wchar_t has 16 bits.
    char16_t one[3] = {text[cursor->index], 0, 0};
    wint_t wc = static_cast<wint_t>(one[0]);
    if (length == 2)
        one[1] = text[cursor->index + 1];
    else if (std::iswlower(wc))
        one[0] = static_cast<char16_t>(std::towupper(wc));
    else if (std::iswupper(wc))
        one[0] = static_cast<char16_t>(std::towlower(wc));
    replace_text(w, cursor->line, cursor->index, length, one);
    redraw_cursor_line(w);
    cursor_right(w, false);
    return 1;
}

int insert_command(int32_t key, int32_t) {
    Window *w = current_window;
    if (!begin_command(w)) return 1;
    int32_t typed = key == K_INSERT ? u'i' : key;
    set_repeat(0, u"%c", typed);
    if (!start_insert_at(w, typed)) return 1;
    insert_begin(typed == u'i' || typed == u'o' || typed == u'O');
    insert_repeat = command_count > 1 ? command_count : 1;
    insert_repeat_lines = typed == u'o' || typed == u'O';
    return 1;
}

int not_a_command(int32_t, int32_t) {
    alert(current_window);
    return 1;
}
