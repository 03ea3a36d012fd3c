// Indentation: measuring and setting the leading blanks of a line, and
// shifting a range of lines by "shiftwidth".
#include <cstdint>

#include "core/startup.h"
#include "display/message.h"
#include "normal/operators.h"
#include "params/params.h"
#include "text/chars.h"
#include "undo/undo.h"

namespace {

// A "tabstop" the change check has not caught yet must not divide by zero.
int32_t tab_width() {
    int32_t ts = param_value(P_TABSTOP);
    return ts > 0 ? ts : 1;
}

// Counts characters, not columns: a tab is one here.
int32_t leading_blanks(const Line *line) {
    int32_t k = 0;
    while (is_space_or_tab(line->text[k])) ++k;
    return k;
}

int32_t shifted_width(int32_t direction, int32_t width) {
    int32_t sw = param_value(P_SHIFTWIDTH);
    return indent_moved(width, direction == u'>' ? sw : -static_cast<int64_t>(sw));
}

} // namespace

int32_t indent_moved(int32_t width, int64_t by) {
    int64_t moved = width + by;
    if (moved < 0) return 0;
    int64_t limit = width > INDENT_LIMIT ? width : INDENT_LIMIT;
    // Only widening is held at the limit; narrowing goes its whole way.
    return static_cast<int32_t>(by > 0 && moved > limit ? limit : moved);
}

int32_t get_indent(const Line *line) {
    if (!line || !line->text) {
        show_error(current_window, u"Internal error: get_indent(NULL)");
        return 0;
    }
    int32_t ts = tab_width();
    int64_t width = 0;
    for (const char16_t *p = line->text; is_space_or_tab(*p) && width < INT32_MAX; ++p)
        width += *p == u'\t' ? ts - width % ts : 1;
    return width < INT32_MAX ? static_cast<int32_t>(width) : INT32_MAX;
}

// Tabs are used whatever "tabs" says: the indentation is always the shortest.
int32_t set_indent(Line *line, int32_t width) {
    if (!line || !line->text) {
        show_error(current_window, u"Internal error: set_indent(0)");
        return 0;
    }
    if (width < 0) width = 0;
    int32_t ts = tab_width();
    int32_t tabs = width / ts;
    // Width 20 with ts 8 gives 2 tabs and 4 spaces, so 6 is returned: a character index, not a
    // width.
    int32_t spaces = width % ts;
    int32_t k = leading_blanks(line);
    char16_t *blanks = alloc_wchars(static_cast<size_t>(tabs + spaces) + 1);
    // Without memory the line keeps its old blanks, and their number is returned.
    if (!blanks) return k;
    int32_t n = 0;
    while (n < tabs) blanks[n++] = u'\t';
    while (n < tabs + spaces) blanks[n++] = u' ';
    blanks[n] = 0;
    replace_text(current_window, line, 0, k, blanks);
    free_mem(blanks);
    return n;
}

void shift_lines(int32_t direction, Line *first, Line *last) {
    Window *w = current_window;
    if (!begin_command(w)) return;
    int32_t shifted = 0;
    Buffer *buffer = w->buffer;
    for (Line *line = first; line && line != buffer->tail; line = line_next(line)) {
        int32_t k = leading_blanks(line);
        if (line->text[k])
            set_indent(line, shifted_width(direction, get_indent(line)));
        else if (k > 0)
            replace_text(w, line, 0, k, u"");
        ++shifted;
        if (line == last) break;
    }
    end_command(w);
    if ((message_state & MS_REPORT) && shifted > param_value(P_REPORT))
        show_message(w, u"%ld lines %ced", shifted, direction);
}
