// The yank buffers: naming, storing and the copies they own.
#include <cstring>
#include <cwctype>

#include "core/input.h"
#include "display/message.h"
#include "text/model.h"
#include "undo/yank.h"

// Keeps a fixed table of named texts that outlive the lines they came from, since each entry owns
// its copies. Storing finds the entry through yank_lookup, empties it, fills it and sets its type
// last, so a failed copy leaves an entry that still reads as YANK_EMPTY. The table starts zeroed
// as static data, which is YANK_EMPTY with null pointers, so it needs no set-up call.
YankBuffer yank_buffers[YANK_BUFFER_COUNT];

namespace {

constexpr char16_t FIRST_NAME = u' ';
constexpr char16_t UNNAMED = u'@';

// The name is not checked here: ' ' is entry 0, '@' 32 and 'A' 33, which makes 'Z' the last, 58.
YankBuffer *named(char16_t name) { return &yank_buffers[name - FIRST_NAME]; }

bool is_letter(char16_t c) { return std::iswalpha(static_cast<wint_t>(c)) != 0; }

} // namespace

YankBuffer *yank_lookup(char16_t name) {
    if (name >= FIRST_NAME && name <= UNNAMED) return named(name);
    if (!is_letter(name)) {
        show_error(current_window, u"Illegal buffer name");
        return nullptr;
    }
    if (std::iswupper(static_cast<wint_t>(name)))
        show_message(current_window, u"Appending to named buffers not supported");
    char16_t upper = static_cast<char16_t>(std::towupper(static_cast<wint_t>(name)));
    // A letter beyond the alphabet the table has room for.
    if (upper < u'A' || upper > u'Z') {
        show_error(current_window, u"Illegal buffer name");
        return nullptr;
    }
    return named(upper);
}

void yank_clear(YankBuffer *buffer) {
    free_mem(buffer->first_text);
    free_mem(buffer->last_text);
    free_lines(buffer->lines);
    *buffer = YankBuffer{};
}

// The numbered buffers keep the last nine texts '@' held before a delete.
void yank_shift_numbered() {
    // Entries move by plain struct copy, pointers included, so '9' is freed first and the loop
    // runs downward. '@' is then reset without freeing, because '1' now owns its text.
    yank_clear(named(u'9'));
    for (char16_t n = u'9'; n > u'1'; --n) *named(n) = *named(static_cast<char16_t>(n - 1));
    *named(u'1') = *named(UNNAMED);
    *named(UNNAMED) = YankBuffer{};
}

Line *copy_lines(Line *first, Line *stop, bool stoppable) {
    LineChain copies = {};
    for (Line *l = first; l && l != stop && !(stoppable && interrupt_requested()); l = line_next(l)) {
        Line *copy = new_packed_line(l->text, static_cast<int32_t>(wstr_len(l->text)));
        if (!copy) {
            free_lines(copies.first);
            return nullptr;
        }
        chain_append(&copies, copy);
    }
    return copies.first;
}

char16_t *copy_chars(Position from, Position to) {
    int32_t available = static_cast<int32_t>(wstr_len(from.line->text)) - from.index;
    // Both ends count, so indexes 2 to 4 give 3. An end of -1, from an empty line, gives 0 and an
    // empty string.
    int32_t n = to.index - from.index + 1;
    if (n > available) n = available;
    if (n < 0) n = 0;
    char16_t *text = alloc_wchars(static_cast<size_t>(n) + 1);
    if (!text) return nullptr;
    std::memcpy(text, from.line->text + from.index, static_cast<size_t>(n) * sizeof(char16_t));
    text[n] = 0;
    return text;
}

namespace {

// On failure the buffer is left empty, whatever was copied already.
bool store_chars(YankBuffer *y, Position start, Position end, int32_t n) {
    // The first line's end is looked for only when the text runs past it.
    Position first_end = end;
    if (n > 1) first_end = Position{start.line, static_cast<int32_t>(wstr_len(start.line->text)) - 1};
    y->first_text = copy_chars(start, first_end);
    if (!y->first_text) return false;
    if (n > 1) {
        y->last_text = copy_chars(Position{end.line, 0}, end);
        if (!y->last_text) return false;
    }
    if (n > 2) {
        y->lines = copy_lines(line_next(start.line), end.line, false);
        if (!y->lines) return false;
    }
    y->type = YANK_CHARS;
    return true;
}

} // namespace

bool yank_store(Buffer *, Position start, Position end, bool characterwise, char16_t name) {
    YankBuffer *y = yank_lookup(name);
    if (!y) return false;
    yank_clear(y);
    if (position_before(&end, &start)) swap_positions(&start, &end);
    int32_t n = line_distance(start.line, end.line);
    if (characterwise) {
        if (store_chars(y, start, end, n)) return true;
        yank_clear(y);
        return false;
    }
    y->lines = copy_lines(start.line, line_next(end.line), false);
    if (!y->lines) return false;
    y->type = YANK_LINES;
    return true;
}

bool yank_store_text(char16_t name, const char16_t *text, bool as_line) {
    YankBuffer *y = yank_lookup(name);
    if (!y) return false;
    yank_clear(y);
    if (!as_line) {
        y->first_text = dup_string(text);
        if (!y->first_text) return false;
        y->type = YANK_CHARS;
        return true;
    }
    int32_t length = static_cast<int32_t>(wstr_len(text));
    Line *line = new_line(length + 1);
    if (!line) return false;
    std::memcpy(line->text, text, static_cast<size_t>(length + 1) * sizeof(char16_t));
    y->lines = line;
    y->type = YANK_LINES;
    return true;
}
