// The motion primitives and the basic motions: by characters, lines, marks,
// brackets and the sentence, paragraph and section patterns.
#include "normal/motions.h"
#include "console/keys.h"
#include "console/unicode.h"
#include "normal/normal.h"
#include "params/params.h"
#include "patterns/search.h"
#include "text/chars.h"
#include "text/marks.h"
#include "text/model.h"

namespace {

// moved is raised only for a real change of index.
void move_index(Window *w, int32_t index) {
    if (w->cursor->index == index) return;
    w->cursor->index = index;
    w->moved = 1;
}

// A mark's index may lie past the end of a line shortened since it was set.
int32_t index_within(const Line *line, int32_t index) {
    int32_t length = static_cast<int32_t>(wstr_len(line->text));
    if (index >= length) index = length > 0 ? length - 1 : 0;
    return char_start(line->text, index);
}

// Moving part of the way is enough: 5h from index 2 moves 2 and succeeds. Only a cursor that
// cannot move at all fails.
int repeat_left(Window *w, int32_t n) {
    int moved = 0;
    while (moved < n && cursor_left(w)) ++moved;
    w->set_want_col = 1;
    return moved > 0;
}

int repeat_right(Window *w, int32_t n) {
    int moved = 0;
    while (moved < n && cursor_right(w, false)) ++moved;
    w->set_want_col = 1;
    return moved > 0;
}

int to_line_end(Window *w) {
    while (cursor_right(w, false)) {
    }
    w->want_col = WANT_END_OF_LINE;
    // cursor_right has raised this flag. It is lowered so that the end-of-line value just stored
    // stays in force for the j and k that follow.
    w->set_want_col = 0;
    return 1;
}

int to_display_column(Window *w) {
    line_start(w, false);
    if (command_count > 0) to_column(w, command_count - 1);
    return 1;
}

int to_line_number(Window *w, int32_t n) {
    set_context_mark(w);
    goto_line(n);
    return 1;
}

int to_bracket(Window *w) {
    Position *target = match_bracket();
    // Without a match the context mark is left as it was.
    if (!target) return 0;
    set_context_mark(w);
    set_cursor(w, target->line, target->index);
    w->set_want_col = 1;
    return 1;
}

// The mark is copied before the context mark is overwritten, so that '' and
// `` go back and forth between two places.
int to_mark(Window *w, char16_t name, bool exact) {
    Position *mark = find_mark(name, w->buffer);
    if (!mark) return 0;
    Position target = *mark;
    set_context_mark(w);
    if (exact) {
        // Only the exact form sets the motion type. The other form goes to the line's first
        // nonblank.
        motion_type = MOTION_EXCLUSIVE;
        set_cursor(w, target.line, index_within(target.line, target.index));
        w->set_want_col = 1;
        return 1;
    }
    set_cursor(w, target.line, 0);
    line_start(w, true);
    return 1;
}

int to_section(int32_t key, int32_t argument) {
    // The key must be typed twice, as in [[ or ]], and a mixed pair fails.
    if (argument != key) return 0;
    return pattern_motion(param_text(P_SECTIONS), key == u'[', count_or_one());
}

int repeat_search(Window *w, int32_t key) {
    w->set_want_col = 1;
    search_command(w, u"", static_cast<char16_t>(key));
    return 1;
}

int vertical_motion(Window *w, int32_t key) {
    int32_t n = count_or_one();
    switch (key) {
    case u'j':
    case CTRL_J:
    case CTRL_N:
    case K_DOWN: return cursor_down(w, n);
    case u'k':
    case CTRL_P:
    case K_UP: return cursor_up(w, n);
    case u'+':
    case CTRL_M:
        if (!cursor_down(w, n)) return 0;
        return line_start(w, true);
    case u'-':
        if (!cursor_up(w, n)) return 0;
        return line_start(w, true);
    case u'_': cursor_down(w, n - 1); return 1;
    default: return -1;
    }
}

} // namespace

CharStep char_forward(Position *pos) {
    const char16_t *text = pos->line->text;
    if (text[pos->index] == 0) return next_char(pos);
    pos->index = char_end(text, pos->index);
    return text[pos->index] ? STEP_IN_LINE : STEP_LINE_END;
}

CharStep char_back(Position *pos) {
    if (pos->index == 0) return prev_char(pos);
    pos->index = char_before(pos->line->text, pos->index);
    return STEP_IN_LINE;
}

bool cursor_up(Window *w, int32_t n) {
    Line *line = w->cursor->line;
    if (n > 0) {
        if (line_prev(line) == w->buffer->head) return false;
        for (int32_t i = 0; i < n && line_prev(line) != w->buffer->head; ++i) line = line_prev(line);
        w->cursor->line = line;
        w->moved = 1;
    }
    to_column(w, w->want_col);
    return true;
}

bool cursor_down(Window *w, int32_t n) {
    Line *line = w->cursor->line;
    if (n > 0) {
        if (line_next(line) == w->buffer->tail) return false;
        for (int32_t i = 0; i < n && line_next(line) != w->buffer->tail; ++i) line = line_next(line);
        w->cursor->line = line;
        w->moved = 1;
    }
    to_column(w, w->want_col);
    return true;
}

bool cursor_left(Window *w) {
    w->set_want_col = 1;
    if (w->cursor->index == 0) return false;
    move_index(w, char_before(w->cursor->line->text, w->cursor->index));
    return true;
}

bool cursor_right(Window *w, bool onto_end) {
    w->set_want_col = 1;
    const char16_t *text = w->cursor->line->text;
    int32_t next = char_end(text, w->cursor->index);
    if (next == w->cursor->index) return false;
    if (!onto_end && text[next] == 0) return false;
    move_index(w, next);
    return true;
}

bool line_start(Window *w, bool first_nonblank) {
    const char16_t *text = w->cursor->line->text;
    int32_t index = 0;
    if (first_nonblank) {
        while (text[index] && is_wide_space(text[index])) ++index;
        if (text[index] == 0 && index > 0) --index;
    }
    move_index(w, index);
    w->set_want_col = 1;
    return true;
}

namespace {

// Walks by display widths so that a wide character, a tab or a surrogate
// pair is landed on wherever in its columns the wanted column falls.  A
// column past the last character is the line's end when onto_end allows it,
// else that last character.
int32_t column_index(const char16_t *text, int32_t column, bool onto_end) {
    int32_t index = 0;
    if (column > 0) {
        int32_t sum = 0, last = 0;
        while (text[index] && sum < column) {
            last = index;
            for (int32_t end = char_end(text, index); index < end; ++index)
                sum += CharDisplay(text[index], nullptr, sum);
        }
        if (sum > column || (text[index] == 0 && !onto_end)) index = last;
    }
    return index;
}

} // namespace

void to_column(Window *w, int32_t column) { move_index(w, column_index(w->cursor->line->text, column, false)); }

void to_column_onto_end(Window *w, int32_t column) { move_index(w, column_index(w->cursor->line->text, column, true)); }

void goto_line(int32_t n) {
    Window *w = current_window;
    set_cursor(w, line_at(w->buffer, static_cast<uint32_t>(n)), 0);
    line_start(w, true);
}

void keep_cursor_in_window(Window *w) {
    Line *line = w->cursor->line;
    if (!w->top || !w->bottom) return;
    if (line_before(line, w->top)) {
        w->cursor->line = w->top;
    } else if (line_number(line) >= line_number(w->bottom) && line_before(w->top, w->bottom)) {
        w->cursor->line = line_prev(w->bottom);
    } else {
        return;
    }
    w->moved = 1;
    to_column(w, w->want_col);
}

bool pattern_motion(const char16_t *pattern, bool backward, int32_t n) {
    Window *w = current_window;
    w->set_want_col = 1;
    // The search advances a copy, so the cursor still marks the start when the context mark is
    // set.
    Position place = *w->cursor;
    bool found = false;
    for (int32_t i = 0; i < n; ++i) {
        Position *next = search_fixed(w, &place, backward, pattern ? pattern : u"");
        // Running out of matches early keeps the last one: with a count of 3 and two matches, the
        // cursor goes to the second.
        if (!next) break;
        place = *next;
        found = true;
    }
    if (!found) return false;
    set_context_mark(w);
    set_cursor(w, place.line, place.index);
    return true;
}

int motion_basic(int32_t key, int32_t argument) {
    Window *w = current_window;
    int vertical = vertical_motion(w, key);
    if (vertical >= 0) return vertical;
    switch (key) {
    case u'h':
    case CTRL_H:
    case K_LEFT: return repeat_left(w, count_or_one());
    case u'l':
    case u' ':
    case K_RIGHT: return repeat_right(w, count_or_one());
    case u'0': return line_start(w, false);
    case u'^': return line_start(w, true);
    case u'$': return to_line_end(w);
    case u'|': return to_display_column(w);
    case u'G':
    case K_END: return to_line_number(w, command_count > 0 ? command_count : -1);
    case K_HOME: return to_line_number(w, count_or_one());
    case u'%': return to_bracket(w);
    case u'\'': return to_mark(w, name_of_key(argument), false);
    case u'`': return to_mark(w, name_of_key(argument), true);
    case u'(':
    case u')': return pattern_motion(param_text(P_SENTENCES), key == u'(', count_or_one());
    case u'{':
    case u'}': return pattern_motion(param_text(P_PARAGRAPHS), key == u'{', count_or_one());
    case u'[':
    case u']': return to_section(key, argument);
    case u'n':
    case u'N': return repeat_search(w, key);
    default: return 0;
    }
}
