// Replace mode: r replaces one character, R overtypes until Escape and keeps
// a copy of the line so that Backspace can put back what was overtyped.
#include "console/keys.h"
#include "core/input.h"
#include "core/insert.h"
#include "core/startup.h"
#include "display/cursor.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/windows.h"
#include "normal/normal.h"
#include "normal/operators.h"
#include "text/chars.h"
#include "undo/undo.h"

namespace {

constexpr int32_t ONE_PENDING = 0; // r, nothing replaced yet
constexpr int32_t ONE_DONE = 1;    // r, the character has been replaced
constexpr int32_t MANY = 2;        // R

uint32_t replace_literal = 0;
uint32_t replace_name_next = 0;
int32_t replace_kind = ONE_PENDING;
int32_t replace_start_vcol = 0;
char16_t *replace_saved_text = nullptr;
// The first half of a surrogate pair, typed and waiting for its second.
char16_t replace_high = 0;

bool save_line(const Line *line) {
    free_mem(replace_saved_text);
    replace_saved_text = dup_string(line->text);
    return replace_saved_text != nullptr;
}

// R replaces character for character, so the n-th character of the line
// stands where the n-th character of the saved copy stood, whatever the
// code units either takes; past the copy's end it was appended.
int32_t saved_index(const char16_t *text, int32_t index) {
    int32_t saved = 0;
    for (int32_t i = 0; i < index && text[i]; i = char_end(text, i)) saved = char_end(replace_saved_text, saved);
    return saved;
}

// A failed key ends an r that has not replaced yet, as a vi user expects of
// a cancelled argument.
int refuse(Window *w, int answer) {
    alert(w);
    if (replace_kind == ONE_PENDING) replace_end();
    return answer;
}

int restore_left(Window *w) {
    if (replace_kind != MANY || w->cursor_vcol <= replace_start_vcol) return refuse(w, 1);
    cursor_left(w);
    Position *c = w->cursor;
    const char16_t *text = c->line->text;
    int32_t from = saved_index(text, c->index);
    int32_t to = char_end(replace_saved_text, from); // from itself for an appended character
    char16_t old[3] = {0, 0, 0};
    for (int32_t k = from; k < to; ++k) old[k - from] = replace_saved_text[k];
    replace_text(w, c->line, c->index, char_end(text, c->index) - c->index, old);
    redraw_cursor_line(w);
    record_typed(CTRL_H);
    return 1;
}

// r and Enter: the character becomes a line break.
int split_here(Window *w, int32_t key) {
    unsigned saved = message_state;
    message_state &= ~MS_UPDATE;
    if (!open_line(true)) {
        // Replacing goes on, so the screen must keep following it.
        message_state = saved;
        show_error(w, u"No buffer space!");
        return 1;
    }
    record_typed(key);
    Position *c = w->cursor;
    replace_text(w, c->line, c->index, char_end(c->line->text, c->index) - c->index, empty_text);
    // replace_end steps back over the replacement; here there was none, so
    // the cursor stays on the first character of the new line.
    cursor_right(w, true);
    replace_kind = ONE_DONE;
    replace_end();
    return 1;
}

// R and Enter: replacing goes on in the next line under the column where it
// began; lines are not split.
int next_line(Window *w, int32_t key) {
    if (replace_kind == ONE_PENDING) return split_here(w, key);
    if (line_next(w->cursor->line) == w->buffer->tail) {
        alert(w);
        return 1;
    }
    record_typed(CTRL_J);
    cursor_down(w, 1);
    to_column(w, replace_start_vcol);
    if (!save_line(w->cursor->line)) replace_end();
    return 1;
}

// The typed character takes the place of the whole character under the
// cursor, or is appended at the line's end.
int put_over(Window *w, const char16_t *typed) {
    if (replace_kind == ONE_DONE) return 1;
    Position *c = w->cursor;
    replace_text(w, c->line, c->index, char_end(c->line->text, c->index) - c->index, typed);
    redraw_cursor_line(w);
    cursor_right(w, true);
    if (replace_kind == ONE_PENDING) {
        replace_kind = ONE_DONE;
        replace_end();
    }
    return 1;
}

int replace_with(Window *w, int32_t key) {
    replace_literal = 0;
    record_typed(key);
    if (!is_high_surrogate(static_cast<char16_t>(key))) return put_over(w, one_char(key));
    replace_high = static_cast<char16_t>(key);
    return 0;
}

// The key after the first half of a pair: the second half completes it;
// anything else finds the first half put in on its own.  True when the key
// has been dealt with.
bool complete_pair(Window *w, int32_t key, int *answer) {
    char16_t typed[3] = {replace_high, 0, 0};
    replace_high = 0;
    if (is_low_surrogate(static_cast<char16_t>(key))) {
        record_typed(key);
        typed[1] = static_cast<char16_t>(key);
        *answer = put_over(w, typed);
        return true;
    }
    put_over(w, typed);
    if (input_state == STATE_REPLACE) return false;
    settle_cursor(w);
    normal_key(key);
    *answer = 1;
    return true;
}

// A move begins the replacing anew where the cursor went: its own change,
// its own copy of the line and its own column for Backspace.
int move_key(Window *w, int32_t key) {
    if (!typing_move(w, key)) return 1;
    if (!begin_again(w, u"R")) {
        free_mem(replace_saved_text);
        replace_saved_text = nullptr;
        return 1;
    }
    compute_cursor(w);
    replace_start_vcol = w->cursor_vcol;
    if (!save_line(w->cursor->line)) replace_end();
    return 1;
}

// Insert goes on inserting, in the same change.
int to_insert() {
    record_typed(K_INSERT);
    free_mem(replace_saved_text);
    replace_saved_text = nullptr;
    insert_continue();
    return 1;
}

// After r a special key cancels, as a refused argument does.  Help ends R as
// Escape does and opens the help.
int special_key(Window *w, int32_t key) {
    if (replace_kind == ONE_PENDING) return refuse(w, 0);
    switch (key) {
    case K_HELP:
        replace_end();
        settle_cursor(w);
        normal_key(key);
        return 1;
    case K_DELETE: return typing_delete(w);
    case K_INSERT: return to_insert();
    default: return move_key(w, key);
    }
}

// After Ctrl-V a special key goes in as its name, over as many characters.
int replace_with_name(Window *w, int32_t key) {
    const char16_t *name = special_key_name(key);
    replace_literal = 0;
    if (replace_kind != MANY || !name) return refuse(w, 1);
    unrecord_literal();
    replace_with(w, u'<');
    for (; *name; ++name) replace_with(w, *name);
    return replace_with(w, u'>');
}

} // namespace

void reset_replace_state() {
    replace_literal = 0;
    replace_name_next = 0;
    replace_kind = ONE_PENDING;
    replace_start_vcol = 0;
    free_mem(replace_saved_text);
    replace_saved_text = nullptr;
    replace_high = 0;
}

void replace_begin(int32_t key) {
    Window *w = current_window;
    if (!begin_command(w)) return;
    replace_start_vcol = w->cursor_vcol;
    replace_literal = 0;
    replace_name_next = 0;
    replace_high = 0;
    kf_clear(&insert_record);
    w->set_want_col = 1;
    if (key == u'r') {
        replace_kind = ONE_PENDING;
        input_state = STATE_REPLACE;
        return;
    }
    replace_kind = MANY;
    if (!save_line(w->cursor->line)) {
        alert(w);
        end_command(w);
        return;
    }
    input_state = STATE_REPLACE;
}

bool replace_continue() {
    Window *w = current_window;
    if (!save_line(w->cursor->line)) return false;
    replace_kind = MANY;
    replace_start_vcol = w->cursor_vcol;
    replace_literal = 0;
    replace_name_next = 0;
    replace_high = 0;
    input_state = STATE_REPLACE;
    return true;
}

void replace_end() {
    Window *w = current_window;
    input_state = STATE_NORMAL;
    end_command(w);
    if (replace_kind == ONE_PENDING) return;
    free_mem(replace_saved_text);
    replace_saved_text = nullptr;
    cursor_left(w);
    while (w->cursor->line->text[w->cursor->index] == 0 && cursor_left(w)) {
    }
    finish_typing(w);
}

int replace_key(int32_t key) {
    Window *w = current_window;
    int answer = 0;
    if (replace_high && complete_pair(w, key, &answer)) return answer;
    if (typed_buffer_key(w, key, replace_literal, &replace_name_next)) return 0;
    if (is_key_code(key)) return replace_literal ? replace_with_name(w, key) : special_key(w, key);
    if (replace_literal) return replace_with(w, key);
    switch (key) {
    case CTRL_H:
    case KEY_DEL: return restore_left(w);
    case CTRL_J:
    case CTRL_M: return next_line(w, key);
    case KEY_ESCAPE: replace_end(); return 1;
    case CTRL_V:
        record_typed(CTRL_V);
        replace_literal = 1;
        return 1;
    default: return replace_with(w, key);
    }
}
