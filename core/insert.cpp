// Insert mode: typed keys become text before the cursor.  One key costs work
// in proportion to its line: the text primitive changes that line only, and
// the line's rows are rebuilt and compared with the screen rather than the
// whole window, unless the line's height changed.
#include "core/insert.h"

#include <cstring>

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

// A count on the insert command makes the insertion that many times in
// all, as part of the same change.  The copies go in as the keys would put
// them, but a run of keys that only put their characters in goes in as one
// text, and the copies of a run that is the whole insertion go into the
// line by pieces: the work is a few times what is inserted, and the screen
// is drawn once, at the end.  A stop or a want of memory ends it after the
// last whole copy.
// When the keys are all plain the insert record keeps one copy and '.'
// types the command with the count of copies made; other keys are recorded
// as each copy typed them.  Either way the '<' buffer holds one copy
// (typed_once), as what was typed.
KeyFifo repeated_keys = {};
GrowString run_text = {};

// Units are put in and asked about a stop at least this many at a time.
constexpr size_t FILL_STEP = 4096;
constexpr size_t PIECES_PER_LINE = 16;
// ...and at most this many, so that a stop is answered as soon on a line of
// a billion units as on one of a million.
constexpr size_t LARGEST_PIECE = 1 << 20;

struct CopyBlock {
    char16_t *text; // room for filled units and a terminator
    size_t filled;
};
// A line's length must stay within 32 bits, with room for its growth.
constexpr int64_t LONGEST_LINE = INT32_MAX - 1024;

// A key of the insertion that only puts its character in before the cursor
// (with Ctrl-V before it when literal): the character, or -1.  A blank that
// could break the line, a bracket that "showmatch" shows and the control
// keys go through insert_key.
int32_t plain_unit(int32_t key, bool literal) {
    // A NUL would end the text it goes into.
    if (is_key_code(key) || key <= 0 || key > 0xFFFF) return -1;
    if (!literal) {
        switch (key) {
        case CTRL_A:
        case CTRL_B:
        case CTRL_D:
        case CTRL_T:
        case CTRL_H:
        case KEY_DEL:
        case CTRL_J:
        case CTRL_M:
        case CTRL_V:
        case KEY_ESCAPE: return -1;
        default: break;
        }
    }
    if ((key == u' ' || key == u'\t') && param_value(P_WRAPMARGIN) != 0) return -1;
    if ((key == u')' || key == u']' || key == u'}') && param_value(P_SHOWMATCH)) return -1;
    return key;
}

// The keys from k on that only put characters in, as text in run_text;
// answers where the run ends.  Pasted keys take another road (insert_key).
uint32_t take_run(const KeyFifo *keys, uint32_t k) {
    gs_clear(&run_text);
    // A Ctrl-V already typed makes the next key literal, as insert_key knows.
    if (insert_literal) return k;
    while (k < keys->length && !key_pasted) {
        bool literal = keys->keys[k] == CTRL_V && k + 1 < keys->length;
        int32_t unit = plain_unit(keys->keys[literal ? k + 1 : k], literal);
        if (unit < 0 || !gs_putc(&run_text, static_cast<char16_t>(unit))) break;
        k += literal ? 2 : 1;
    }
    return k;
}

bool has_high_surrogate(const char16_t *text, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (is_high_surrogate(text[i])) return true;
    return false;
}

// Typed one at a time, a first half put in before a second half that the
// line already holds would step the cursor over both.
bool run_goes_in_whole(Window *w, const char16_t *text, size_t length) {
    return !is_low_surrogate(w->cursor->line->text[w->cursor->index]) || !has_high_surrogate(text, length);
}

// The text goes in before the cursor, which moves past it, as the keys
// typed one by one would leave them.  False when the line could not grow.
bool insert_run(Window *w, const char16_t *text, size_t length) {
    Position *c = w->cursor;
    int32_t at = c->index;
    uint32_t generation = text_generation;
    replace_text(w, c->line, at, 0, text);
    if (text_generation == generation) return false;
    c->index = at + static_cast<int32_t>(length);
    w->set_want_col = 1;
    w->moved = 1;
    redraw_cursor_line(w);
    return true;
}

// The keys of one copy, runs of plain keys as one text each, recorded as
// the keys recorded themselves when the record grows with the copies.
void type_copy(Window *w) {
    for (uint32_t k = 0; k < repeated_keys.length && input_state == STATE_INSERT;) {
        uint32_t end = take_run(&repeated_keys, k);
        size_t length = run_text.length;
        if (end == k || !run_goes_in_whole(w, gs_text(&run_text), length) ||
            !insert_run(w, gs_text(&run_text), length)) {
            insert_key(repeated_keys.keys[k]);
            ++k;
            continue;
        }
        kf_put_keys(&insert_record, repeated_keys.keys + k, end - k);
        k = end;
    }
}

int32_t copies_by_keys(Window *w, int32_t wanted) {
    int32_t made = 0;
    while (made < wanted && input_state == STATE_INSERT && !interrupt_requested()) {
        if (insert_repeat_lines) insert_key(CTRL_M);
        type_copy(w);
        if (input_state == STATE_INSERT) ++made;
    }
    return made;
}

// A block of whole copies, at least wanted units long when it can grow so:
// what it already holds is copied onto its end until it is.
bool fill_copies(CopyBlock *b, const char16_t *one, size_t length, size_t wanted) {
    if (b->filled >= wanted) return true;
    wanted = (wanted + length - 1) / length * length;
    auto *more = static_cast<char16_t *>(heap_realloc(b->text, (wanted + 1) * sizeof(char16_t)));
    if (!more) return false;
    b->text = more;
    if (b->filled == 0) {
        std::memcpy(b->text, one, length * sizeof(char16_t));
        b->filled = length;
    }
    while (b->filled < wanted) {
        size_t step = b->filled < wanted - b->filled ? b->filled : wanted - b->filled;
        std::memcpy(b->text + b->filled, b->text, step * sizeof(char16_t));
        b->filled += step;
    }
    return true;
}

// The copies of a one-line insertion go into the line a piece at a time,
// each piece a sixteenth of the line (so that making the line costs a few
// times its length) and the line's measure kept up to date after each, so
// that a stop finds only the last piece to lay out.  Answers the copies made.
int32_t copies_on_line(Window *w, const char16_t *one, size_t length, int32_t wanted) {
    size_t line_length = wstr_len(w->cursor->line->text);
    int64_t room = (LONGEST_LINE - static_cast<int64_t>(line_length)) / static_cast<int64_t>(length);
    size_t copies = static_cast<size_t>(wanted < room ? wanted : room > 0 ? room : 0);
    bool short_of_memory = copies < static_cast<size_t>(wanted);
    CopyBlock block = {nullptr, 0};
    size_t made = 0;
    while (made < copies && !interrupt_requested()) {
        size_t piece = line_length / PIECES_PER_LINE > FILL_STEP ? line_length / PIECES_PER_LINE : FILL_STEP;
        if (piece > LARGEST_PIECE) piece = LARGEST_PIECE;
        size_t n = piece / length > 0 ? piece / length : 1;
        if (n > copies - made) n = copies - made;
        if (!fill_copies(&block, one, length, n * length)) {
            short_of_memory = true;
            break;
        }
        char16_t kept = block.text[n * length];
        block.text[n * length] = 0;
        bool in = insert_run(w, block.text, n * length);
        block.text[n * length] = kept;
        if (!in) break; // the line could not grow, and has said so
        made += n;
        line_length += n * length;
    }
    free_mem(block.text);
    if (short_of_memory && !interrupted) show_error(w, u"Not enough memory!");
    return static_cast<int32_t>(made);
}

// '.' makes the insertion as many times: the command is recorded with the count.
void record_count(int32_t times) {
    GrowString digits = {};
    KeyFifo keys = {};
    gs_format(&digits, u"%ld", times);
    if (kf_put_text(&keys, gs_text(&digits)) &&
        kf_put_keys(&keys, repeat_text.keys + repeat_text.read_pos, repeat_text.length - repeat_text.read_pos))
        kf_copy(&repeat_text, &keys);
    gs_free(&digits);
    kf_free(&keys);
}

void repeat_insertion(Window *w) {
    int32_t times = insert_repeat;
    insert_repeat = 1;
    if (times <= 1 || !kf_copy(&repeated_keys, &insert_record)) return;
    if (repeated_keys.length == 0 && !insert_repeat_lines) return;
    defer_redraws();
    uint32_t end = take_run(&repeated_keys, 0);
    size_t length = run_text.length;
    if (end < repeated_keys.length || !run_goes_in_whole(w, gs_text(&run_text), length)) {
        // Keys that may do otherwise in another place (a Backspace that
        // finds the start of the insertion, a blank at the margin) are
        // recorded copy after copy, as each did, for '.' to type again.
        uint32_t one_copy = insert_record.length - insert_record.read_pos;
        copies_by_keys(w, times - 1);
        end_deferred_redraws();
        typed_once = one_copy;
        return;
    }
    // Plain keys do the same everywhere: the record keeps one copy.
    uint32_t recorded = insert_record.length;
    int32_t made = 0;
    if (insert_repeat_lines) {
        made = copies_by_keys(w, times - 1);
    } else {
        // The run's text is kept apart: run_text is the copies' scratch.
        char16_t *one = dup_string(gs_text(&run_text));
        if (one) made = copies_on_line(w, one, length, times - 1);
        free_mem(one);
    }
    insert_record.length = recorded;
    end_deferred_redraws();
    if (made == 0) return;
    typed_once = recorded - insert_record.read_pos;
    record_count(made + 1);
}

int leave_insert(Window *w) {
    repeat_insertion(w);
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
    gs_free(&run_text);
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
