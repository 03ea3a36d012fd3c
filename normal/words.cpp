// Word motions, finding a character in the line, and bracket matching: the
// motions that walk the text one character at a time.
#include <cwctype>

#include "normal/motions.h"
#include "normal/normal.h"
#include "text/chars.h"
#include "text/model.h"

namespace {

// While B, E or W runs, punctuation joins the letters: a word is any run of
// non-blanks.
bool blank_delimited = false;

// A whole character, a pair as one value.
int32_t last_find_char = 0;
bool last_find_backward = false;
bool last_find_till = false;

// A surrogate pair is told by its first half, which is no letter or digit
// to the wide-character functions: it counts as punctuation.
int char_class(char16_t c) {
    if (c == 0 || c == u'\t' || c == u' ') return 0;
    if (blank_delimited || c == u'_' || std::iswalnum(static_cast<wint_t>(c))) return 1;
    return 2;
}

int class_at(const Position &p) { return char_class(p.line->text[p.index]); }

bool on_empty_line(const Position &p) { return p.index == 0 && p.line->text[0] == 0; }

bool same_place(const Position &a, const Position &b) { return a.line == b.line && a.index == b.index; }

void back_to_run_start(Position &p) {
    int cls = class_at(p);
    for (;;) {
        if (char_back(&p) == STEP_BUFFER_EDGE) return;
        if (class_at(p) != cls) {
            char_forward(&p);
            return;
        }
    }
}

void on_to_run_end(Position &p) {
    int cls = class_at(p);
    for (;;) {
        if (char_forward(&p) == STEP_BUFFER_EDGE) return;
        if (class_at(p) != cls) {
            char_back(&p);
            return;
        }
    }
}

// at_end tells that the blanks ran into the end of the buffer.
Position *word_forward(Position start, bool skip_blanks, bool *at_end) {
    static Position p;
    p = start;
    int cls = class_at(p);
    if (char_forward(&p) == STEP_BUFFER_EDGE) return nullptr;
    if (cls != 0) {
        while (class_at(p) == cls)
            if (char_forward(&p) == STEP_BUFFER_EDGE) return &p;
        if (class_at(p) != 0) return &p;
    }
    if (skip_blanks) {
        while (class_at(p) == 0 && !on_empty_line(p)) {
            if (char_forward(&p) == STEP_BUFFER_EDGE) {
                if (p.index > 0) char_back(&p);
                if (at_end) *at_end = true;
                break;
            }
        }
    }
    return same_place(p, start) ? nullptr : &p;
}

Position *word_backward(Position start) {
    static Position p;
    p = start;
    int cls = class_at(p);
    if (char_back(&p) == STEP_BUFFER_EDGE) return nullptr;
    if (cls != 0 && class_at(p) == cls) {
        back_to_run_start(p);
        return &p;
    }
    while (class_at(p) == 0 && !on_empty_line(p))
        if (char_back(&p) == STEP_BUFFER_EDGE) break;
    if (class_at(p) != 0) back_to_run_start(p);
    return &p;
}

// Blanks that run into the end of the buffer leave nothing to move to.
Position *word_end(Position start) {
    static Position p;
    p = start;
    int cls = class_at(p);
    if (char_forward(&p) == STEP_BUFFER_EDGE) return nullptr;
    if (cls != 0 && class_at(p) == cls) {
        on_to_run_end(p);
        return &p;
    }
    while (class_at(p) == 0)
        if (char_forward(&p) == STEP_BUFFER_EDGE) return nullptr;
    on_to_run_end(p);
    return &p;
}

// The last w of an operator.  c stops at the end of the word; the others
// stop at the end of the line rather than take the line break with them,
// and at the end of the buffer they take its last character.
bool operator_word_step(Position start, Position *out) {
    if (pending_operator == u'c') {
        Position *found = word_forward(start, false, nullptr);
        if (!found) return false;
        *out = *found;
        char_back(out);
        // On an empty line there is no word to change, only the place.
        motion_type = out->line->text[out->index] ? MOTION_INCLUSIVE : MOTION_EXCLUSIVE;
        return true;
    }
    bool at_end = false;
    Position *found = word_forward(start, true, &at_end);
    if (!found) {
        if (!at_end || start.line->text[start.index] == 0) return false;
        *out = start;
        motion_type = MOTION_INCLUSIVE;
        return true;
    }
    *out = *found;
    if (out->line != start.line) {
        while (char_back(out) == STEP_IN_LINE) {
        }
        // Stepping back from an empty line would take the line break before it.
        if (out->index > 0) {
            char_back(out);
            motion_type = MOTION_INCLUSIVE;
        }
    } else if (at_end) {
        motion_type = MOTION_INCLUSIVE;
    }
    return true;
}

bool word_step(int32_t key, bool last, Position *p) {
    Position *found = nullptr;
    switch (key) {
    case u'w':
        if (last && pending_operator) return operator_word_step(*p, p);
        found = word_forward(*p, true, nullptr);
        break;
    case u'b': found = word_backward(*p); break;
    case u'e': found = word_end(*p); break;
    default: break;
    }
    if (!found) return false;
    *p = *found;
    return true;
}

CharStep step_along(Position *p, bool backward) { return backward ? char_back(p) : char_forward(p); }

Position *find_char(int32_t key, int32_t target, int32_t n) {
    static Position p;
    bool backward = std::iswupper(static_cast<wint_t>(key)) != 0;
    bool till = std::towlower(static_cast<wint_t>(key)) == u't';
    last_find_char = target;
    last_find_backward = backward;
    last_find_till = till;
    Window *w = current_window;
    w->set_want_col = 1;
    p = *w->cursor;
    if (till && step_along(&p, backward) != STEP_IN_LINE) return nullptr;
    for (int32_t i = 0; i < n; ++i) {
        do {
            if (step_along(&p, backward) != STEP_IN_LINE) return nullptr;
        } while (char_value(p.line->text, p.index) != target);
    }
    if (till) step_along(&p, !backward);
    return &p;
}

// ',' searches the other way without changing the remembered direction.  The
// motion includes its end going forward and, like F and T, excludes the
// cursor's character going backward.
Position *repeat_find(int32_t key, int32_t n) {
    if (last_find_char == 0) return nullptr;
    bool remembered = last_find_backward;
    bool backward = key == u',' ? !remembered : remembered;
    char16_t find_key = last_find_till ? u't' : u'f';
    if (backward) find_key = static_cast<char16_t>(std::towupper(find_key));
    Position *found = find_char(find_key, last_find_char, n);
    last_find_backward = remembered;
    motion_type = backward ? MOTION_EXCLUSIVE : MOTION_INCLUSIVE;
    return found;
}

char16_t partner_of(char16_t c) {
    switch (c) {
    case u'(': return u')';
    case u')': return u'(';
    case u'[': return u']';
    case u']': return u'[';
    case u'{': return u'}';
    case u'}': return u'{';
    default: return 0;
    }
}

} // namespace

void reset_find_state() {
    blank_delimited = false;
    last_find_char = 0;
    last_find_backward = false;
    last_find_till = false;
}

int word_motion(int32_t key, int32_t) {
    Window *w = current_window;
    blank_delimited = std::iswupper(static_cast<wint_t>(key)) != 0;
    key = static_cast<int32_t>(std::towlower(static_cast<wint_t>(key)));
    w->set_want_col = 1;
    Position p = *w->cursor;
    bool ok = true;
    for (int32_t i = count_or_one(); ok && i >= 1; --i) ok = word_step(key, i == 1, &p);
    blank_delimited = false;
    if (!ok) return 0;
    set_cursor(w, p.line, p.index);
    return 1;
}

int char_search_motion(int32_t key, int32_t argument) {
    int32_t n = count_or_one();
    Position *found = key == u';' || key == u',' ? repeat_find(key, n) : find_char(key, argument, n);
    if (!found) return 0;
    set_cursor(current_window, found->line, found->index);
    return 1;
}

Position *match_bracket() {
    static Position p;
    p = *current_window->cursor;
    while (!partner_of(p.line->text[p.index]))
        if (char_forward(&p) == STEP_BUFFER_EDGE) return nullptr;
    char16_t bracket = p.line->text[p.index];
    char16_t partner = partner_of(bracket);
    bool forward = bracket == u'(' || bracket == u'[' || bracket == u'{';
    int depth = 0;
    for (;;) {
        if ((forward ? char_forward(&p) : char_back(&p)) == STEP_BUFFER_EDGE) return nullptr;
        char16_t c = p.line->text[p.index];
        if (c == bracket) {
            ++depth;
        } else if (c == partner) {
            if (depth == 0) return &p;
            --depth;
        }
    }
}
