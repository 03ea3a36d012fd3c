// Marks, and the measures of lines in a window's rows.
#include "text/marks.h"

#include <cwctype>

#include "console/unicode.h"
#include "params/params.h"
#include "text/model.h"

namespace {

constexpr int32_t NUMBER_MARGIN = 8;

bool is_mark_letter(char16_t name) { return name != 0 && std::iswalpha(static_cast<wint_t>(name)); }

Mark *mark_slot(Buffer *buffer, char16_t name) {
    for (Mark &mark : buffer->marks)
        if (mark.name == name) return &mark;
    return nullptr;
}

void fill_spot(CellSpot *spot, int32_t row, int32_t column, int32_t width, int32_t vcol) {
    if (!spot) return;
    spot->row = row;
    spot->column = column;
    spot->width = width;
    spot->vcol = vcol;
}

} // namespace

void clear_marks(Buffer *buffer) {
    for (Mark &mark : buffer->marks) mark.name = 0;
    buffer->context_set = 0;
}

bool set_mark(char16_t name, Buffer *buffer, Position position) {
    if (!is_mark_letter(name)) return false;
    Mark *slot = mark_slot(buffer, name);
    if (!slot) slot = mark_slot(buffer, 0);
    if (!slot) return false;
    slot->name = name;
    slot->pos = position;
    return true;
}

void set_context_mark(Window *window) {
    Buffer *buffer = window->buffer;
    buffer->context_mark = *window->cursor;
    buffer->context_set = 1;
}

Position *find_mark(char16_t name, Buffer *buffer) {
    if (name == u'\'' || name == u'`') return buffer->context_set == 1 ? &buffer->context_mark : nullptr;
    if (name == 0) return nullptr;
    Mark *slot = mark_slot(buffer, name);
    return slot ? &slot->pos : nullptr;
}

void drop_marks(Line *line, Buffer *buffer) {
    for (Mark &mark : buffer->marks)
        if (mark.name != 0 && mark.pos.line == line) mark.name = 0;
    if (buffer->context_set == 1 && buffer->context_mark.line == line) buffer->context_set = 0;
}

// The walk must agree cell for cell with the screen update's row building,
// or the cursor and the scrolling would aim at rows the line does not take.
int line_layout(Window *window, const Line *line, int32_t index, CellSpot *spot) {
    int32_t columns = window->columns > 0 ? static_cast<int32_t>(window->columns) : 1;
    bool list = param_value(P_LIST) != 0;
    int32_t row = 0;
    int32_t column = param_value(P_NUMBER) ? NUMBER_MARGIN : 0;
    if (column > columns) column = columns;
    int32_t vcol = 0;
    for (int32_t i = 0;; ++i) {
        char16_t c = line->text[i];
        if (c == 0) {
            int32_t rows = row + 1;
            // The '$' of list mode wraps like a form of two cells; without it
            // only the cursor's cell past a full row falls onto the next row.
            if (column > 0 && column + (list ? 2 : 1) > columns) {
                ++row;
                column = 0;
                if (list) ++rows;
            }
            if (i <= index) fill_spot(spot, row, column, 1, vcol);
            return rows;
        }
        int32_t width = CharDisplay(c, nullptr, vcol);
        if (column > 0 && column + width > columns) {
            ++row;
            column = 0;
        }
        if (i == index) fill_spot(spot, row, column, width, vcol);
        column += width;
        vcol += width;
        // Only a form wider than the whole window runs on into further rows.
        while (column > columns) {
            column -= columns;
            ++row;
        }
    }
}

int line_rows(Window *window, Line *line) { return line_layout(window, line, -1, nullptr); }

int rows_between(Window *window, Line *a, Line *b) {
    if (line_before(b, a)) {
        Line *t = a;
        a = b;
        b = t;
    }
    int limit = 2 * static_cast<int>(window->rows);
    int sum = 0;
    for (Line *l = a; l && l != b && sum < limit; l = line_next(l)) sum += line_rows(window, l);
    return sum;
}
