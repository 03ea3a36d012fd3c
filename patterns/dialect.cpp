// The three typed pattern dialects ("tags", "grep", "egrep" under
// "regextype") rewritten into the one syntax the compiler knows.
#include "params/params.h"
#include "patterns/search.h"
#include "text/model.h"

namespace {

// ESCAPED means that a backslash was read outside a set and is not written yet. The two states
// after "[" exist because the first member of a set is copied without being tested for the closing
// bracket.
enum DialectState { OUTSIDE, SET_OPENED, SET_NEGATED, IN_SET, ESCAPED };

constexpr int32_t TAGS = 0;
constexpr int32_t GREP = 1;

struct Writer {
    char16_t *out;
    size_t n;
};

// Does not check for room; translate_pattern allocates enough for two units per typed character.
void put(Writer *w, char16_t c) { w->out[w->n++] = c; }

void put_literal(Writer *w, char16_t c) {
    put(w, u'\\');
    put(w, c);
}

// The test for 0 is needed because a search for 0 would find the terminator of the set.
bool is_one_of(char16_t c, const char16_t *set) { return c && wstr_chr(set, c); }

void translate_outside(Writer *w, char16_t c, int32_t dialect, DialectState *state) {
    if (c == u'\\') {
        *state = ESCAPED;
    } else if (is_one_of(c, u"()+?|")) {
        // These are bare operators only in "egrep": there "a+b" stays as it is, while the other
        // two dialects turn it into "a\+b".
        if (dialect == 2)
            put(w, c);
        else
            put_literal(w, c);
    } else if (is_one_of(c, u"*.") && dialect == TAGS) {
        put_literal(w, c);
    } else if (c == u'[') {
        if (dialect == TAGS) {
            put_literal(w, c);
        } else {
            put(w, c);
            *state = SET_OPENED;
        }
    } else {
        put(w, c);
    }
}

// Writes the held-back backslash or drops it. In "grep", "\(" becomes the bare group sign. An
// escaped delimiter loses its backslash, but only if it is not one of the special characters
// tested first: with "?" as delimiter, "\?" stays escaped.
void translate_escaped(Writer *w, char16_t c, int32_t dialect, char16_t delimiter) {
    if (is_one_of(c, u"$*+.?[\\^|"))
        put_literal(w, c);
    else if (c == u'(' || c == u')')
        dialect == GREP ? put(w, c) : put_literal(w, c);
    else if (c == delimiter)
        put(w, c);
    else
        put_literal(w, c);
}

} // namespace

char16_t *translate_pattern(const char16_t **cursor, char16_t delimiter) {
    const char16_t *p = *cursor;
    // Every typed character becomes at most two.
    char16_t *out = alloc_wchars(2 * wstr_len(p) + 3);
    if (!out) return nullptr;
    Writer w{out, 0};
    int32_t dialect = param_value(P_REGEXTYPE);
    DialectState state = OUTSIDE;
    // The delimiter ends the pattern only outside a set and not after a backslash, so with "/" the
    // pattern "[/]x" is read whole.
    for (; *p && !(state == OUTSIDE && *p == delimiter); ++p) {
        char16_t c = *p;
        switch (state) {
        case OUTSIDE: translate_outside(&w, c, dialect, &state); break;
        case ESCAPED:
            translate_escaped(&w, c, dialect, delimiter);
            state = OUTSIDE;
            break;
        case SET_OPENED:
            put(&w, c);
            // Because this character is not tested, "[]a]" and "[^]a]" both have "]" as a member.
            state = c == u'^' ? SET_NEGATED : IN_SET;
            break;
        case SET_NEGATED:
            put(&w, c);
            state = IN_SET;
            break;
        case IN_SET:
            put(&w, c);
            if (c == u']') state = OUTSIDE;
            break;
        }
    }
    // A backslash at the very end has nothing to escape and becomes an escaped, literal one.
    if (state == ESCAPED) put_literal(&w, u'\\');
    out[w.n] = 0;
    *cursor = p;
    return out;
}
