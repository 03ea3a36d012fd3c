// Putting a yank buffer into the text, and typing it as keys or ex commands.
#include "core/input.h"
#include "display/cursor.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/windows.h"
#include "ex/ex.h"
#include "normal/normal.h"
#include "text/chars.h"
#include "text/model.h"
#include "undo/undo.h"
#include "undo/yank.h"

namespace {

int32_t text_length(const char16_t *text) { return static_cast<int32_t>(wstr_len(text)); }

// replace_lines gives no answer: a chain it did not take is still unlinked,
// and is ours to free.
bool insert_chain(Window *w, Line *before, Line *chain) {
    replace_lines(w, before, 0, chain);
    if (line_prev(chain)) return true;
    free_lines(chain);
    return false;
}

// The lines put by a characterwise put after the first: the tail of L goes to
// a new line X below it, copies of the whole lines go between, and the yank's
// last text starts X.  Memory running out stops the put where it is; the
// user stopping it leaves out the whole lines not yet copied, and X still
// gets its text.
void put_more_lines(Window *w, const YankBuffer *y, Line *line, int32_t end_of_put) {
    Line *next = line_next(line);
    Line *x = nullptr;
    if (y->last_text) {
        x = new_line(text_length(y->first_text) + 10);
        if (!x || !insert_chain(w, next, x)) return;
        replace_text(w, x, 0, 0, line->text + end_of_put);
        replace_text(w, line, end_of_put, text_length(line->text) - end_of_put, empty_text);
    }
    if (y->lines) {
        Line *copy = copy_lines(y->lines, nullptr, true);
        if (copy ? !insert_chain(w, x ? x : next, copy) : !interrupted) return;
    }
    if (x) replace_text(w, x, 0, 0, y->last_text);
}

void put_chars(Window *w, Position pos, bool before, const YankBuffer *y) {
    Line *line = pos.line;
    int32_t i = pos.index;
    if (!before) i = char_end(line->text, i);
    if (!begin_command(w)) return;
    replace_text(w, line, i, 0, y->first_text);
    redraw_cursor_line(w);
    put_more_lines(w, y, line, i + text_length(y->first_text));
    end_command(w);
    if (before) cursor_left(w);
}

// A stop part-way puts the lines copied by then.
void put_lines(Window *w, Position pos, bool before, const YankBuffer *y) {
    Line *copy = copy_lines(y->lines, nullptr, true);
    if (!copy) return;
    if (!begin_command(w)) {
        free_lines(copy);
        return;
    }
    bool put = insert_chain(w, before ? pos.line : line_next(pos.line), copy);
    end_command(w);
    if (!put) return;
    set_cursor(w, copy, 0);
    line_start(w, true);
    keep_cursor_visible(w);
}

// Deep enough for any buffer that runs others, shallow enough that a buffer
// that runs itself ends with a beep instead of exhausting the stack.
constexpr int MAX_EXECUTE_DEPTH = 100;
int execute_depth = 0;

// An ex command runs at once, so that a buffer executed from the global
// command or from a command file runs where it stands, not after them; and
// its text is never edited by the command line's own keys.
void run_ex_line(const char16_t *text) {
    if (*text == u':') ++text;
    char16_t *line = dup_string(text);
    if (!line) return;
    ex_execute(line, true);
    free_mem(line);
}

void type_text(const char16_t *text, bool as_keys, bool is_line) {
    if (!as_keys)
        run_ex_line(text);
    else
        stuff_input(u"%s%s", text, is_line ? u"\n" : u"");
}

void type_pieces(const YankBuffer *y, bool as_keys) {
    bool chars = y->type == YANK_CHARS;
    // The first piece of text over several lines ends where its line did.
    // A stop ends the commands of the buffer with the one it stopped.
    if (chars) type_text(y->first_text, as_keys, y->last_text != nullptr);
    for (Line *l = y->lines; l && !interrupted; l = line_next(l)) type_text(l->text, as_keys, true);
    if (chars && y->last_text && !interrupted) type_text(y->last_text, as_keys, false);
}

// The ex commands of a buffer may store into that very buffer while they run.
bool snapshot(const YankBuffer *y, YankBuffer *copy) {
    *copy = YankBuffer{y->type, nullptr, nullptr, nullptr};
    bool ok = (!y->first_text || (copy->first_text = dup_string(y->first_text))) &&
              (!y->last_text || (copy->last_text = dup_string(y->last_text))) &&
              (!y->lines || (copy->lines = copy_lines(y->lines, nullptr, false)));
    if (!ok) yank_clear(copy);
    return ok;
}

} // namespace

void yank_put(Window *window, Position pos, bool before, char16_t name) {
    YankBuffer *y = yank_lookup(name);
    if (!y) return;
    switch (y->type) {
    case YANK_CHARS: put_chars(window, pos, before, y); break;
    case YANK_LINES: put_lines(window, pos, before, y); break;
    default: show_error(window, u"Nothing to put!"); return;
    }
    compute_cursor(window);
    redraw_buffer_windows(window->buffer);
}

int32_t executions_since_key = 0;

void reset_yank_state() {
    for (YankBuffer &y : yank_buffers) yank_clear(&y);
    execute_depth = 0;
    executions_since_key = 0;
    lines_delta = 0;
}

void yank_execute(Window *window, char16_t name, bool as_keys) {
    YankBuffer *y = yank_lookup(name);
    if (!y) {
        show_error(window, u"Nothing in buffer %c", name);
        return;
    }
    if (y->type == YANK_EMPTY) {
        show_error(window, u"Nothing to put!");
        return;
    }
    if (as_keys) {
        // A buffer whose keys execute it again would never let the editor
        // read the keyboard: stop once it has run many times without a key.
        if (++executions_since_key > MAX_EXECUTIONS_WITHOUT_KEY) {
            kf_clear(&input_queue);
            show_error(window, u"Buffer %c executes itself", name);
            return;
        }
        type_pieces(y, true);
        return;
    }
    if (execute_depth >= MAX_EXECUTE_DEPTH) {
        alert(window);
        return;
    }
    YankBuffer copy;
    if (!snapshot(y, &copy)) return;
    ++execute_depth;
    type_pieces(&copy, false);
    --execute_depth;
    yank_clear(&copy);
}
