// Drawing windows on the screen.  This is the plain form of the screen
// update: it redraws a window's rows whole, straight through the driver.
// Comparing wanted and actual screen pictures, so that only changed rows are
// sent and bands scroll, replaces it.
#include "display/screen.h"

#include "console/unicode.h"
#include "core/startup.h"
#include "display/driver.h"
#include "display/windows.h"
#include "params/params.h"
#include "text/model.h"

namespace {

bool drawing() { return (message_state & MS_UPDATE) != 0; }

// Writes the display forms of text from screen column `column` on, stopping
// before `limit` columns; answers the column reached.
int draw_forms(ScreenDriver *d, int row, int column, int limit, const char16_t *text) {
    for (; *text; text++) {
        const char16_t *form;
        int w = CharDisplay(*text, &form, column);
        if (column + w > limit) break;
        for (int i = 0; i < w; i++) d->write_char(d, row, column + i, form[i]);
        column += w;
    }
    return column;
}

// Rows a line takes in the window: its display width over the columns.
int line_rows_of(Window *w, const Line *line) {
    int width = 0;
    for (const char16_t *p = line->text; *p; p++) width += CharDisplay(*p, nullptr, width);
    int cols = static_cast<int>(w->columns);
    return cols > 0 && width > 0 ? (width + cols - 1) / cols : 1;
}

void draw_line(Window *w, const Line *line, int row) {
    ScreenDriver *d = w->driver;
    int cols = static_cast<int>(w->columns);
    int vcol = 0;
    int screen_col = 0;
    d->clear_to_eol(d, row, 0);
    for (const char16_t *p = line->text; *p; p++) {
        const char16_t *form;
        int cw = CharDisplay(*p, &form, vcol);
        for (int i = 0; i < cw; i++) {
            if (screen_col == cols) {
                screen_col = 0;
                d->clear_to_eol(d, ++row, 0);
            }
            d->write_char(d, row, screen_col++, form[i]);
        }
        vcol += cw;
    }
}

void draw_text_rows(Window *w) {
    ScreenDriver *d = w->driver;
    int text_rows = static_cast<int>(w->rows) - 1;
    int row = 0;
    Line *line = w->top;
    Line *tail = w->buffer->tail;
    d->set_attribute(d, static_cast<uint16_t>(param_value(P_COLOR)));
    while (line && line != tail && row < text_rows) {
        int n = line_rows_of(w, line);
        if (row + n > text_rows) break;
        draw_line(w, line, w->first_row + row);
        row += n;
        line = line->next;
    }
    w->bottom = line;
    char16_t filler = line == tail ? u'~' : u'@';
    for (; row < text_rows; row++) {
        d->clear_to_eol(d, w->first_row + row, 0);
        d->write_char(d, w->first_row + row, 0, filler);
    }
}

} // namespace

void init_screen_arrays(Window *) {}

void build_status_row(Window *w) {
    if (!drawing() || w->rows < 1) return;
    ScreenDriver *d = w->driver;
    bool readonly = param_value(P_READONLY) || (w->buffer && (w->buffer->flags & BUF_READONLY));
    int limit = static_cast<int>(w->columns) - (2 * d->reserved_columns(d) + 1);
    d->set_attribute(d, static_cast<uint16_t>(param_value(readonly ? P_ROSCOLOR : P_STATUSCOLOR)));
    d->clear_to_eol(d, w->last_row, 0);
    draw_forms(d, w->last_row, 0, limit, gs_text(&w->message));
    d->set_attribute(d, static_cast<uint16_t>(param_value(P_COLOR)));
}

void show_cmdline(Window *w) {
    if (!drawing()) return;
    ScreenDriver *d = w->driver;
    d->set_attribute(d, static_cast<uint16_t>(param_value(P_STATUSCOLOR)));
    d->clear_to_eol(d, w->last_row, 0);
    int end = draw_forms(d, w->last_row, 0, static_cast<int>(w->columns), gs_text(&w->message));
    d->set_attribute(d, static_cast<uint16_t>(param_value(P_COLOR)));
    d->move_cursor(d, w->last_row, end);
    d->flush(d);
}

void update_rows(ScreenDriver *d, int, int) {
    if (drawing()) d->flush(d);
}

void redraw_window(Window *w) {
    if (!drawing() || !w->buffer || !w->top) return;
    if (w->rows >= 2) draw_text_rows(w);
    build_status_row(w);
    w->driver->flush(w->driver);
}

void redraw_cursor_line(Window *w) { redraw_window(w); }

void redraw_all() {
    Window *w = current_window;
    if (!w) return;
    do {
        redraw_window(w);
        w = next_window(w);
    } while (w != current_window);
}

void redraw_screen() {
    if (current_window && drawing()) current_window->driver->clear_all(current_window->driver);
    redraw_all();
}

void clear_screen(Window *w) {
    if (drawing()) w->driver->clear_all(w->driver);
}

void place_cursor(Window *w) {
    if (!drawing()) return;
    ScreenDriver *d = w->driver;
    d->move_cursor(d, w->first_row + w->cursor_row, w->cursor_col);
    d->flush(d);
}
