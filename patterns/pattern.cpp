// Compiled patterns shared by reference, and the last search pattern.
#include "patterns/regex.h"
#include "patterns/search.h"
#include "text/model.h"

// Holds a counted reference of its own; whoever keeps the pattern beyond a call that may replace
// it must raise the count.
PatternRef *last_pattern = nullptr;

// The caller owns the first reference and gives it up with pattern_release, or hands it on as
// parse_pattern does.
PatternRef *pattern_new(const char16_t *pattern) {
    RegexProgram *program = regex_compile(pattern);
    if (!program) return nullptr;
    auto *ref = static_cast<PatternRef *>(alloc_mem(sizeof(PatternRef)));
    if (!ref) {
        free_mem(program);
        return nullptr;
    }
    ref->program = program;
    ref->count = 1;
    return ref;
}

void pattern_release(PatternRef *ref) {
    if (!ref) return;
    if (--ref->count > 0) return;
    free_mem(ref->program);
    free_mem(ref);
}

// Answers the position behind the closing delimiter, or null on failure. An empty pattern, as in
// "//", reuses last_pattern and fails if there is none.
const char16_t *parse_pattern(const char16_t *text, char16_t delimiter, bool terminated) {
    if (!text) return nullptr;
    if (*text == 0) return !terminated && last_pattern ? text : nullptr;
    if (*text == delimiter) return last_pattern ? text + 1 : nullptr;
    const char16_t *p = text;
    char16_t *internal = translate_pattern(&p, delimiter);
    if (!internal) return nullptr;
    PatternRef *ref = pattern_new(internal);
    free_mem(internal);
    if (!ref) return nullptr;
    // The new pattern is given up before last_pattern is touched, so a failed parse keeps the old
    // one.
    if (*p != delimiter && terminated) {
        pattern_release(ref);
        return nullptr;
    }
    if (*p && *p == delimiter) ++p;
    pattern_release(last_pattern);
    // The reference from pattern_new passes to last_pattern, so the count is not raised.
    last_pattern = ref;
    return p;
}
