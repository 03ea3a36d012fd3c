// Operators: not yet built; each refuses with the alert.
#include "normal/operators.h"

#include "display/message.h"

namespace {

bool refuse() {
    alert(current_window);
    return false;
}

} // namespace

int32_t get_indent(const Line *) { return 0; }
int32_t set_indent(Line *, int32_t) { return 0; }
void shift_lines(int32_t, Line *, Line *) { refuse(); }
bool open_line(bool) { return refuse(); }
bool open_line_above() { return refuse(); }
bool join_lines() { return refuse(); }
bool at_line_end(const Position *pos) {
    const char16_t *t = pos->line->text;
    return !t[pos->index] || !t[pos->index + 1];
}
void shift_op(int32_t, int32_t, int32_t, int32_t, Position, Position) { refuse(); }
void delete_op(int32_t, int32_t, int32_t, Position, Position) { refuse(); }
void change_op(int32_t, int32_t, int32_t, Position, Position) { refuse(); }
void yank_op(Position, Position) { refuse(); }
