// Ex addresses and ranges: line numbers, ".", "$", marks, pattern searches
// and one offset, turned into lines of the current buffer.
#include <cwctype>

#include "display/message.h"
#include "ex/parse.h"
#include "patterns/search.h"
#include "text/marks.h"
#include "text/model.h"

namespace {

// Turns the address text in front of an ex command into line pointers of the current buffer.
// ex_parse_range reads up to two addresses through ex_parse_address, which takes a base from
// address_base and adds what read_offset finds. The reading helpers move the caller's cursor past
// the text they used. An absent address counts as success and leaves its slot alone, so both slots
// must hold null on entry.
bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Saturates rather than wraps: a huge number means "beyond the last line".
int64_t read_number(char16_t **cursor) {
    int64_t n = 0;
    char16_t *p = *cursor;
    for (; is_digit(*p); ++p) {
        n = n * 10 + (*p - u'0');
        // n is at most 4294967295 before each step, so n * 10 + 9 fits in 64 bits, and the result
        // survives the callers' cast to uint32_t.
        if (n > 0xFFFFFFFFll) n = 0xFFFFFFFFll;
    }
    *cursor = p;
    return n;
}

Line *cursor_line() { return current_window->cursor->line; }

// The base of an address; false on an unset mark or a failed search.
bool address_base(char16_t **cursor, Line **line) {
    Buffer *b = current_buffer;
    char16_t *p = *cursor;
    switch (*p) {
    case u'$':
        *line = last_line(b);
        ++p;
        break;
    case u'\'': {
        Position *mark = p[1] ? find_mark(p[1], b) : nullptr;
        if (!mark) {
            show_error(current_window, u"Unknown mark");
            return false;
        }
        *line = mark->line;
        p += 2;
        break;
    }
    case u'+':
    case u'-': *line = cursor_line(); break;
    case u'.':
        *line = cursor_line();
        ++p;
        break;
    case u'/':
    case u'?': {
        const char16_t *q = p + 1;
        *line = search_address(current_window, *p, &q);
        if (!*line) return false;
        p += q - p;
        break;
    }
    default:
        if (!is_digit(*p)) break;
        int64_t n = read_number(&p);
        *line = n == 0 ? b->head : line_at(b, static_cast<uint32_t>(n));
        break;
    }
    *cursor = p;
    return true;
}

// "+", "-", "+3", "- 3", "++" (2), "---" (3); zero when there is none.
int64_t read_offset(char16_t **cursor) {
    char16_t *p = *cursor;
    char16_t sign = *p;
    if (sign != u'+' && sign != u'-') return 0;
    p = skip_blanks(p + 1);
    int64_t n = 1;
    if (is_digit(*p))
        n = read_number(&p);
    else
        for (; *p == sign; ++p) ++n;
    *cursor = p;
    return sign == u'+' ? n : -n;
}

} // namespace

bool ex_parse_address(char16_t **cursor, Line **slot) {
    Line *line = nullptr;
    if (!address_base(cursor, &line)) return false;
    if (!line) return true;
    *cursor = skip_blanks(*cursor);
    char16_t *before = *cursor;
    int64_t offset = read_offset(cursor);
    if (*cursor != before) {
        int64_t n = static_cast<int64_t>(line_number(line)) + offset;
        line = n <= 1 ? current_buffer->first
                      : line_at(current_buffer, static_cast<uint32_t>(n > 0xFFFFFFFFll ? 0xFFFFFFFFll : n));
    }
    *slot = line;
    return true;
}

bool ex_parse_range(char16_t **cursor, Line **first, Line **last) {
    Buffer *b = current_buffer;
    char16_t *p = skip_blanks(*cursor);
    if (*p == u'%') {
        *first = b->first;
        *last = last_line(b);
        *cursor = p + 1;
        return true;
    }
    if (!ex_parse_address(&p, first)) return false;
    p = skip_blanks(p);
    if (*p != u',' && *p != u';') {
        *last = *first;
        *cursor = p;
        return true;
    }
    char16_t separator = *p++;
    if (!*first) *first = cursor_line();
    // After ";" the second address counts from the first one.
    if (separator == u';') set_cursor(current_window, *first == b->head ? b->first : *first, 0);
    p = skip_blanks(p);
    if (!ex_parse_address(&p, last)) return false;
    if (!*last) *last = cursor_line();
    if (line_before(*last, *first)) {
        Line *t = *first;
        *first = *last;
        *last = t;
    }
    *cursor = skip_blanks(p);
    return true;
}
