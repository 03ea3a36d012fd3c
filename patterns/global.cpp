// The global commands: ":g" runs a command on the lines that match a
// pattern, ":v" on those that do not.
#include "console/console.h"
#include "core/input.h"
#include "core/startup.h"
#include "display/cursor.h"
#include "display/message.h"
#include "display/windows.h"
#include "normal/normal.h"
#include "params/params.h"
#include "patterns/regex.h"
#include "patterns/search.h"
#include "patterns/substitute.h"
#include "text/model.h"
#include "undo/undo.h"

namespace {

// The paged display asks for lines after the command has returned, so the
// listing keeps its own reference to the pattern until the next one starts.
struct Listing {
    PatternRef *pattern;
    Line *next;
    Line *end; // the line after the range
    bool sense;
    GrowString numbered;
};
Listing listing;

// Running the match also overwrites the match positions kept in the shared program.
bool selected(PatternRef *pattern, Line *line, bool sense) {
    return regex_exec(pattern->program, line->text, true) == sense;
}

const char16_t *next_listed_line() {
    Listing &s = listing;
    while (s.next && s.next != s.end && !interrupt_requested() && !selected(s.pattern, s.next, s.sense))
        s.next = line_next(s.next);
    if (!s.next || s.next == s.end || interrupted) return nullptr;
    Line *line = s.next;
    s.next = line_next(line);
    if (!param_value(P_NUMBER)) return line->text;
    gs_clear(&s.numbered);
    s.numbered.read_pos = 0;
    if (!gs_format(&s.numbered, u"%6ld  %s", static_cast<int32_t>(line_number(line)), line->text)) return nullptr;
    return gs_text(&s.numbered);
}

void list_lines(Window *w, Line *first, Line *end, bool sense, bool list) {
    Line *l = first;
    while (l != end && !interrupt_requested() && !selected(last_pattern, l, sense)) l = line_next(l);
    if (interrupted) return;
    if (l == end) {
        if (message_state & MS_NO_MATCH) regex_error(u"No match");
        return;
    }
    pattern_release(listing.pattern);
    ++last_pattern->count;
    listing.pattern = last_pattern;
    listing.next = l;
    listing.end = end;
    listing.sense = sense;
    display_start(w, next_listed_line, w->columns, list);
}

// Runs the command on one selected line; answers what it counts.
int32_t run_on_line(Window *w, Line *line, char16_t command, const char16_t *rest) {
    if (command == u'd') {
        replace_lines(w, line, 1, nullptr);
        return 1;
    }
    unsigned saved = message_state;
    message_state &= ~MS_NO_MATCH;
    int32_t n = 0;
    if (command == u's')
        n = substitute_command(w, line, line, rest);
    else if (command == u'&')
        n = repeat_substitute(w, line, line, rest);
    else
        n = repeat_substitute_search(w, line, line, rest);
    // An error shown for one line stands for the whole command: the others
    // would repeat it, and "No match" must not cover it.
    if (!(message_state & MS_PATTERN_ERRORS)) saved &= ~(MS_PATTERN_ERRORS | MS_NO_MATCH);
    message_state = saved;
    return n;
}

int32_t change_lines(Window *w, Line *first, Line *end, bool sense, char16_t command, const char16_t *rest) {
    // Substitutions may replace last_pattern; the selection keeps this one.
    // A stop leaves the lines done so far changed, all one change to undo.
    PatternRef *pattern = last_pattern;
    ++pattern->count;
    show_message(w, u"");
    ConsoleFlush();
    int32_t total = 0;
    for (Line *l = first; l != end && l != w->buffer->tail && !interrupt_requested();) {
        Line *after = line_next(l);
        if (selected(pattern, l, sense)) {
            set_cursor(w, l, 0);
            total += run_on_line(w, l, command, rest);
        }
        l = after;
    }
    pattern_release(pattern);
    return total;
}

void report_global(Window *w, int32_t total, char16_t command) {
    if (total == 0) {
        if (message_state & MS_NO_MATCH) regex_error(u"No match");
        return;
    }
    redraw_buffer_windows(w->buffer);
    line_start(w, true);
    compute_cursor(w);
    if (total < param_value(P_REPORT)) return;
    char16_t plural = total > 1 ? u's' : u' ';
    if (command == u'd')
        show_message(w, u"%ld fewer line%c", total, plural);
    else
        show_message(w, u"%ld substitution%c", total, plural);
}

} // namespace

void reset_global_state() {
    pattern_release(listing.pattern);
    gs_free(&listing.numbered);
    listing = Listing{};
}

int32_t global_command(Window *w, Line *first, Line *last, const char16_t *argument, bool sense) {
    const char16_t *text = argument ? argument : empty_text;
    const char16_t *p = text[0] ? parse_pattern(text + 1, text[0], false) : nullptr;
    if (!p) {
        regex_error(sense ? u"Usage: :g/search pattern/command" : u"Usage: :v/search pattern/command");
        return 0;
    }
    char16_t command = *p ? *p++ : u'p';
    if (!wstr_chr(u"plds&~", command)) {
        regex_error(u"Invalid command character");
        return 0;
    }
    Buffer *b = w->buffer;
    Line *end = first ? line_next(last ? last : first) : b->tail;
    if (!first) first = b->first;
    if (command == u'p' || command == u'l') {
        list_lines(w, first, end, sense, command == u'l');
        return 0;
    }
    if (!begin_command(w)) return 0;
    int32_t total = change_lines(w, first, end, sense, command, p);
    end_command(w);
    report_global(w, total, command);
    return total;
}
