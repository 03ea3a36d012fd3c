// Finding the last pattern in a buffer, and the commands that search: "/",
// "?", "n", "N", the paragraph and section motions and ex addresses.
#include "patterns/search.h"

#include "core/input.h"
#include "core/startup.h"
#include "display/message.h"
#include "params/params.h"
#include "patterns/regex.h"
#include "text/chars.h"
#include "text/marks.h"
#include "text/model.h"

namespace {

// The one slot behind the results of these searches. The next match overwrites it, so a caller
// that needs a position for longer must copy it.
Position found;
// Set by "/" and "?"; a repeated search reads it for its direction.
bool last_backward = false;

// The pattern of the motions, kept apart from last_pattern so that they
// never change what "n" finds.  The source is a copy: the parameter's text
// may be freed and another put at the same address.
PatternRef *fixed_ref = nullptr;
char16_t *fixed_source = nullptr;

int32_t text_length(const Line *line) { return static_cast<int32_t>(wstr_len(line->text)); }

Position *give(Line *line, int32_t column) {
    found = Position{line, column};
    return &found;
}

void forget_fixed() {
    pattern_release(fixed_ref);
    fixed_ref = nullptr;
    free_mem(fixed_source);
    fixed_source = nullptr;
}

// Keeps the compiled pattern for as long as the same text is asked for, so repeated motions do not
// compile again.
bool use_fixed(const char16_t *pattern) {
    if (fixed_ref && wstr_cmp(fixed_source, pattern) == 0) return true;
    forget_fixed();
    fixed_ref = pattern_new(pattern);
    if (!fixed_ref) return false;
    fixed_source = dup_string(pattern);
    // Both are kept or neither: a compiled pattern without its text could not be recognised next
    // time.
    if (!fixed_source) forget_fixed();
    return fixed_ref != nullptr;
}

// The first match at or after column in a line of the given length, which
// a caller going along one line measures once, not at every match.
Position *match_from(Line *line, int32_t column, int32_t length) {
    if (!last_pattern || column > length) return nullptr;
    RegexProgram *program = last_pattern->program;
    if (!regex_exec(program, line->text + column, column == 0)) return nullptr;
    int32_t at = static_cast<int32_t>(program->match_starts[0] - line->text);
    if (line->text[at] == 0 && at > 0) --at;
    return give(line, at);
}

} // namespace

void reset_search_state() {
    forget_fixed();
    found = Position{nullptr, 0};
    last_backward = false;
    pattern_release(last_pattern);
    last_pattern = nullptr;
}

Position *match_in_line(Line *line, int32_t column) { return match_from(line, column, text_length(line)); }

Position *last_match_before(Line *line, int32_t column, int32_t limit) {
    int32_t length = text_length(line);
    bool any = false;
    int32_t best = 0;
    for (;;) {
        Position *m = match_from(line, column, length);
        if (!m || (limit >= 0 && m->index >= limit)) break;
        any = true;
        best = m->index;
        if (!line->text[best] || !line->text[best + 1]) break;
        column = best + 1;
    }
    return any ? give(line, best) : nullptr;
}

// A match at the end of the line shows on its last character, which may be
// where the search started; that is not a move, so the search goes on.
Position *search_forward(Window *w, Line *line, int32_t column, bool wrap) {
    // Past the whole character under the cursor, not into a surrogate pair.
    const char16_t *text = line->text;
    Position *m = match_in_line(line, text[column] ? char_end(text, column) : column + 1);
    if (m && m->index > column) return m;
    Buffer *b = w->buffer;
    for (Line *l = line_next(line);; l = line_next(l)) {
        if (l == b->tail) {
            if (!wrap) return nullptr;
            l = b->first;
        }
        if (l == line) break;
        if ((m = match_in_line(l, 0))) return m;
        if (interrupt_requested()) return nullptr;
    }
    m = match_in_line(line, 0);
    return m && m->index <= column ? m : nullptr;
}

Position *search_backward(Window *w, Line *line, int32_t column, bool wrap) {
    Position *m = last_match_before(line, 0, column);
    if (m) return m;
    Buffer *b = w->buffer;
    for (Line *l = line_prev(line);; l = line_prev(l)) {
        if (l == b->head) {
            if (!wrap) return nullptr;
            l = last_line(b);
        }
        if (l == line) break;
        if ((m = last_match_before(l, 0, -1))) return m;
        if (interrupt_requested()) return nullptr;
    }
    return last_match_before(line, column, -1);
}

Position *search_text(Window *w, const Position *start, bool backward, const char16_t **cursor) {
    const char16_t *after = parse_pattern(*cursor, backward ? u'?' : u'/', false);
    if (!after) return nullptr;
    *cursor = after;
    bool wrap = param_value(P_WRAPSCAN) != 0;
    return backward ? search_backward(w, start->line, start->index, wrap)
                    : search_forward(w, start->line, start->index, wrap);
}

Position *search_fixed(Window *w, const Position *start, bool backward, const char16_t *pattern) {
    if (!use_fixed(pattern)) return nullptr;
    PatternRef *saved = last_pattern;
    // The matching functions read last_pattern, so the fixed one is lent to them without counting
    // a reference. There must be no return before it is put back.
    last_pattern = fixed_ref;
    Position *m = backward ? search_backward(w, start->line, start->index, false)
                           : search_forward(w, start->line, start->index, false);
    last_pattern = saved;
    return m;
}

Line *search_address(Window *w, char16_t direction, const char16_t **cursor) {
    Position start = *w->cursor;
    bool backward = direction == u'?';
    // Starting at the near end of the cursor line, column 0 going backward or the terminator going
    // forward, leaves its text for after the wrap.
    if (backward)
        start.index = 0;
    else
        while (start.line->text[start.index]) next_char(&start);
    Position *m = search_text(w, &start, backward, cursor);
    if (!m) {
        regex_error(u"Pattern not found");
        return nullptr;
    }
    return m->line;
}

bool search_command(Window *w, const char16_t *text, char16_t command) {
    show_message(w, u"");
    unsigned saved = message_state;
    bool backward = last_backward;
    if (command == u'/' || command == u'?') backward = last_backward = command == u'?';
    if (command == u'N') backward = !backward;
    const char16_t *cursor = text;
    Position *m = search_text(w, w->cursor, backward, &cursor);
    bool moved = false;
    if (!m) {
        regex_error(u"Pattern not found");
    } else if (*cursor) {
        regex_error(u"Usage: /pattern or ?pattern");
    } else {
        set_context_mark(w);
        // A pattern matches code units, so a match may begin inside a
        // surrogate pair; the cursor goes to the pair.
        set_cursor(w, m->line, char_start(m->line->text, m->index));
        w->set_want_col = 1;
        moved = true;
    }
    message_state = saved;
    return moved;
}
