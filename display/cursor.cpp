// The cursor's place on the screen, and keeping it there.
#include "display/cursor.h"

#include "console/unicode.h"
#include "display/screen.h"
#include "text/model.h"

void compute_cursor(Window *w) {
    Position *c = w->cursor;
    int cols = w->columns > 0 ? static_cast<int>(w->columns) : 1;
    int row = 0;
    for (Line *l = w->top; l && l != c->line && l != w->buffer->tail; l = l->next) {
        int width = 0;
        for (const char16_t *p = l->text; *p; p++) width += CharDisplay(*p, nullptr, width);
        row += width > 0 ? (width + cols - 1) / cols : 1;
    }
    int vcol = 0;
    for (int i = 0; i < c->index && c->line->text[i]; i++) vcol += CharDisplay(c->line->text[i], nullptr, vcol);
    w->cursor_vcol = vcol;
    w->cursor_row = row + vcol / cols;
    w->cursor_col = vcol % cols;
    if (w->set_want_col) {
        w->want_col = vcol;
        w->set_want_col = 0;
    }
    w->moved = 0;
}

void keep_cursor_visible(Window *w) {
    Line *line = w->cursor->line;
    if (!line || !w->top) return;
    bool above = line->number < w->top->number;
    bool below = w->bottom && line->number >= w->bottom->number;
    if (above || below) {
        w->top = line;
        redraw_window(w);
    }
}
