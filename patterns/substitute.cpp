// The substitute command and its two repeats.
#include "patterns/substitute.h"

#include "core/input.h"
#include "core/startup.h"
#include "display/message.h"
#include "patterns/regex.h"
#include "patterns/search.h"
#include "text/chars.h"
#include "text/model.h"
#include "undo/undo.h"

PatternRef *last_subst_pattern = nullptr;
char16_t *last_replacement = nullptr;

void reset_substitute_state() {
    pattern_release(last_subst_pattern);
    last_subst_pattern = nullptr;
    free_mem(last_replacement);
    last_replacement = nullptr;
}

namespace {

// dst takes a reference to src and lets go of what it held.
void share_pattern(PatternRef **dst, PatternRef *src) {
    if (src) ++src->count;
    pattern_release(*dst);
    *dst = src;
}

void append(GrowString *s, const char16_t *from, const char16_t *to) {
    if (from < to) gs_append(s, from, static_cast<size_t>(to - from));
}

// Finds the next match of a "g" substitution after scan; false when the line
// is done.  An empty match takes no character, so the search steps over
// one (it is copied with the next piece); an empty match right where a
// non-empty one ended would replace nothing new and is passed over likewise.
bool next_match(RegexProgram *program, const char16_t *scan, bool was_empty) {
    if (!was_empty) {
        if (!regex_exec(program, scan, false)) return false;
        if (program->match_starts[0] != scan || program->match_ends[0] != scan) return true;
    }
    return *scan && regex_exec(program, scan + 1, false);
}

// Builds the new text of a line that matched; the match of program is the
// first one in it.
void substitute_line(GrowString *work, RegexProgram *program, const char16_t *text, const char16_t *replacement,
                     bool every) {
    gs_clear(work);
    work->read_pos = 0;
    const char16_t *scan = text;
    for (;;) {
        const char16_t *start = program->match_starts[0];
        const char16_t *end = program->match_ends[0];
        append(work, scan, start);
        regsubst(program, replacement, work);
        scan = end;
        if (!every || !next_match(program, scan, start == end)) break;
    }
    append(work, scan, text + wstr_len(text));
}

Line *line_or_cursor(Window *w, Line *line) { return line ? line : w->cursor->line; }

// What the flags text asks for: every match of a line, and a count of lines
// that starts at the last line of the range.
struct SubstituteFlags {
    bool every;
    int32_t count; // 0 when none was given
};

void refuse_flags(const char16_t *message, char16_t flag) {
    GrowString text{};
    if (gs_format(&text, runtime_format(message), flag)) regex_error(gs_text(&text));
    gs_free(&text);
}

// A flag this editor does not act on is refused, not skipped: "c" asks to
// confirm each change and "p" to see it, and going ahead without doing so
// would change the file behind the user's back.
bool parse_flags(const char16_t *p, SubstituteFlags *out) {
    *out = {false, 0};
    for (;; ++p) {
        while (is_space_or_tab(*p)) ++p;
        if (*p != u'g') break;
        out->every = true;
    }
    if (*p >= u'0' && *p <= u'9') {
        int64_t n = 0;
        for (; *p >= u'0' && *p <= u'9'; ++p)
            if (n < INT32_MAX) n = n * 10 + (*p - u'0');
        if (n == 0) {
            refuse_flags(u"Positive count required", 0);
            return false;
        }
        out->count = n < INT32_MAX ? static_cast<int32_t>(n) : INT32_MAX;
        while (is_space_or_tab(*p)) ++p;
    }
    if (!*p) return true;
    refuse_flags(u"Unsupported substitute flag \"%c\"", *p);
    return false;
}

// With a count the lines run from the last line of the range on.
Line *range_end(Window *w, Line *first, Line *last, int32_t count, Line **start) {
    first = line_or_cursor(w, first);
    if (!count) {
        *start = first;
        return line_next(last ? last : first);
    }
    *start = last ? last : first;
    Line *end = *start;
    for (int32_t i = 0; i < count && end != w->buffer->tail; ++i) end = line_next(end);
    return end;
}

int32_t no_repeat(Window *w) {
    show_error(w, u"No substitute to repeat!");
    return 0;
}

} // namespace

int32_t do_substitute(Window *w, Line *first, Line *last, const char16_t *replacement, const char16_t *flags) {
    SubstituteFlags asked;
    if (!parse_flags(flags ? flags : empty_text, &asked)) return 0;
    if (!begin_command(w)) return 0;
    int32_t changed = 0;
    GrowString work{};
    if (last_pattern) {
        RegexProgram *program = last_pattern->program;
        Buffer *b = w->buffer;
        Line *end = range_end(w, first, last, asked.count, &first);
        // A stop leaves the lines done so far changed, all one change to undo.
        for (Line *l = first; l != end && l != b->tail && !interrupt_requested(); l = line_next(l)) {
            if (!regex_exec(program, l->text, true)) continue;
            set_cursor(w, l, 0);
            substitute_line(&work, program, l->text, replacement, asked.every);
            replace_text(w, l, 0, static_cast<int32_t>(wstr_len(l->text)), gs_text(&work));
            ++changed;
        }
    }
    gs_free(&work);
    end_command(w);
    if (changed == 0 && (message_state & MS_NO_MATCH)) regex_error(u"No match");
    return changed;
}

int32_t substitute_command(Window *w, Line *first, Line *last, const char16_t *argument) {
    char16_t *text = dup_string(argument ? argument : empty_text);
    if (!text) return 0;
    char16_t delimiter = text[0];
    char16_t *p = delimiter ? const_cast<char16_t *>(parse_pattern(text + 1, delimiter, true)) : nullptr;
    if (!p) {
        regex_error(u"Usage: :s/search pattern/replacement/");
        free_mem(text);
        return 0;
    }
    char16_t *replacement = p;
    while (*p && *p != delimiter) p += p[0] == u'\\' && p[1] ? 2 : 1;
    const char16_t *flags = empty_text;
    if (*p) {
        *p = 0;
        flags = p + 1;
    }
    // A refused command leaves what "&" repeats as it was.
    SubstituteFlags asked;
    char16_t *copy = parse_flags(flags, &asked) ? dup_string(replacement) : nullptr;
    int32_t changed = 0;
    if (copy) {
        share_pattern(&last_subst_pattern, last_pattern);
        free_mem(last_replacement);
        last_replacement = copy;
        changed = do_substitute(w, first, last, last_replacement, flags);
    }
    free_mem(text);
    return changed;
}

int32_t repeat_substitute(Window *w, Line *first, Line *last, const char16_t *flags) {
    if (!last_subst_pattern || !last_replacement) return no_repeat(w);
    share_pattern(&last_pattern, last_subst_pattern);
    return do_substitute(w, first, last, last_replacement, flags);
}

int32_t repeat_substitute_search(Window *w, Line *first, Line *last, const char16_t *flags) {
    if (!last_pattern || !last_replacement) return no_repeat(w);
    share_pattern(&last_subst_pattern, last_pattern);
    return do_substitute(w, first, last, last_replacement, flags);
}
