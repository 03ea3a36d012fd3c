// The screen update.  Only rows whose wanted content differs from what was
// last sent go out, each from its first cell that differs; scrolling moves
// the console's own rows and the actual picture's rows with them.
#include "display/screen.h"

#include "console/platform.h"
#include "console/process.h"
#include "console/unicode.h"
#include "core/startup.h"
#include "display/driver.h"
#include "display/hold.h"
#include "display/layout.h"
#include "display/message.h"
#include "display/tall.h"
#include "display/windows.h"
#include "params/params.h"
#include "text/marks.h"
#include "text/model.h"

ScreenRow *wanted_screen = nullptr;
ScreenRow *actual_screen = nullptr;

namespace {

// The cells of a whole picture lie in one block, and the text pointers of its rows lead into it.
// Scrolling exchanges those pointers, so the order of rows in the actual block need not match the
// screen.
char16_t *wanted_block = nullptr;
char16_t *actual_block = nullptr;
int screen_rows = 0;
int screen_columns = 0;
// Cells left unused at the right end of status and command rows; init_screen_arrays works it out
// from the driver.
int status_reserve = 1;
GrowString number_text;

constexpr int MAX_PENDING = 64;

// What the actual picture remembers of how a row was drawn.  The colour
// choice is part of it: without it a read-only window's status row would
// never compare equal and would be repainted by every redraw.
constexpr uint32_t DRAWN_KIND = ROW_STATUS | ROW_CMDLINE | ROW_READONLY;

uint16_t attribute(ParamIndex p) { return static_cast<uint16_t>(param_value(p)); }

void free_pictures() {
    free_mem(wanted_screen);
    free_mem(actual_screen);
    free_mem(wanted_block);
    free_mem(actual_block);
    wanted_screen = actual_screen = nullptr;
    wanted_block = actual_block = nullptr;
}

// The length must not exceed the screen's columns, because a row has room for just one more cell,
// the terminator.
void set_row(int row, const char16_t *text, int length, uint32_t flags) {
    ScreenRow *r = &wanted_screen[row];
    for (int i = 0; i < length; i++) r->text[i] = text[i];
    r->text[length] = 0;
    r->length = length;
    r->flags = flags;
    compare_row(row);
}

// Finishes a row whose cells build_line_rows has already put straight into the wanted picture.
void close_row(int row, int length) {
    ScreenRow *r = &wanted_screen[row];
    r->text[length] = 0;
    r->length = length;
    r->flags = ROW_TEXT;
    compare_row(row);
}

bool same_text(const char16_t *a, const char16_t *b) {
    while (*a && *a == *b) a++, b++;
    return *a == *b;
}

// Copies the cells alone; update_rows sets the length and flags afterwards.
void copy_text(ScreenRow *to, const ScreenRow *from, int limit) {
    int n = from->length < limit ? from->length : limit;
    for (int i = 0; i < n; i++) to->text[i] = from->text[i];
    to->text[n] = 0;
}

uint16_t status_attribute(uint32_t flags) { return attribute(flags & ROW_READONLY ? P_ROSCOLOR : P_STATUSCOLOR); }

// The first cell apart from the rest, for the prompt of a command line has
// the status colours; when it is a wide character the rest begins after its
// further columns.
void write_lead_and_rest(ScreenDriver *d, int i, const ScreenRow *to) {
    if (!to->text[0]) return;
    int rest = 1;
    while (to->text[rest] == WIDE_FILLER) rest++;
    d->write_char(d, i, 0, to->text[0]);
    if (to->flags & ROW_CMDLINE) d->set_attribute(d, attribute(P_COLOR));
    d->write_text(d, i, rest, to->text + rest);
}

// A status row, a command line, or a row changing between those and text:
// painted whole from its first cell.
void repaint_whole(ScreenDriver *d, int i, const ScreenRow *to, int cols) {
    uint32_t kind = to->flags;
    d->move_cursor(d, i, 0);
    if (kind & (ROW_STATUS | ROW_CMDLINE)) d->set_attribute(d, status_attribute(kind));
    write_lead_and_rest(d, i, to);
    if (cols > to->length) d->clear_to_eol(d, i, to->length);
    if (kind & ROW_STATUS) d->set_attribute(d, attribute(P_COLOR));
}

// The cells both rows share from the start are left alone; a wide
// character's further columns go with it.
int first_difference(const ScreenRow *to, const ScreenRow *from) {
    int k = 0;
    while (k < to->length && k < from->length && to->text[k] == from->text[k]) k++;
    while (k > 0 && (to->text[k] == WIDE_FILLER || from->text[k] == WIDE_FILLER)) k--;
    return k;
}

void rewrite_from_difference(ScreenDriver *d, int i, const ScreenRow *to, const ScreenRow *from) {
    if (same_text(from->text, to->text)) return;
    int start = first_difference(to, from);
    if (start < to->length) {
        if ((to->flags & ROW_CMDLINE) && start == 0) {
            d->move_cursor(d, i, 0);
            d->set_attribute(d, status_attribute(to->flags));
            write_lead_and_rest(d, i, to);
        } else {
            d->write_text(d, i, start, to->text + start);
        }
    }
    if (from->length > to->length) d->clear_to_eol(d, i, to->length);
}

// Moves the band's rows on the console, retrying with the status row when the
// driver refuses the band alone.
bool scroll_console(Window *win, int top, int n) {
    ScreenDriver *d = win->driver;
    if (d->scroll_band(d, top, win->last_row - 1, n)) return true;
    // The wider band carries the status row along, so it is blanked first and marked to be drawn
    // again by a later update.
    d->clear_to_eol(d, win->last_row, 0);
    invalidate_row(win->last_row);
    return d->scroll_band(d, top, win->last_row, n);
}

bool may_scroll(Window *win, int r, int n) {
    // Some text row below the inserted or deleted ones must remain to be moved. With 10 rows, text
    // rows are 0 to 8: r = 5 and n = 3 still moves row 8, while n = 4 is refused and the rows are
    // left to the ordinary update.
    if (!(message_state & MS_SCROLL) || n == 0 || r + n >= static_cast<int>(win->rows) - 1) return false;
    if (n == 1 && win->first_row + r == win->last_row - 1) return false;
    return win->driver->scroll_band != nullptr;
}

// Exchanges the buffers instead of copying cells, so no buffer is lost or shared by two rows. The
// length goes one way only: the callers' loops then give row j a new length or invalidate it.
void swap_actual(int i, int j) {
    char16_t *t = actual_screen[i].text;
    actual_screen[i].text = actual_screen[j].text;
    actual_screen[j].text = t;
    actual_screen[i].length = actual_screen[j].length;
}

} // namespace

void init_screen_arrays(Window *w) {
    // Pictures made anew are drawn whole; a copy of the old ones means nothing.
    drop_screen_hold();
    ScreenDriver *d = w->driver;
    status_reserve = 2 * d->reserved_columns(d) + 1;
    free_pictures();
    screen_rows = d->rows;
    screen_columns = d->columns;
    size_t cells = static_cast<size_t>(screen_rows) * static_cast<size_t>(screen_columns + 1);
    wanted_screen = static_cast<ScreenRow *>(heap_alloc(sizeof(ScreenRow) * static_cast<size_t>(screen_rows)));
    actual_screen = static_cast<ScreenRow *>(heap_alloc(sizeof(ScreenRow) * static_cast<size_t>(screen_rows)));
    wanted_block = static_cast<char16_t *>(heap_alloc(sizeof(char16_t) * cells));
    actual_block = static_cast<char16_t *>(heap_alloc(sizeof(char16_t) * cells));
    if (!wanted_screen || !actual_screen || !wanted_block || !actual_block) editor_exit(0);
    for (int i = 0; i < screen_rows; i++) {
        size_t at = static_cast<size_t>(i) * static_cast<size_t>(screen_columns + 1);
        wanted_screen[i] = ScreenRow{wanted_block + at, 0, 0};
        actual_screen[i] = ScreenRow{actual_block + at, 0, 0};
        wanted_block[at] = actual_block[at] = 0;
    }
}

int picture_rows() { return screen_rows; }
int picture_columns() { return screen_columns; }

void paint_row(ScreenDriver *d, int i, const ScreenRow *to, const ScreenRow *from) {
    if ((to->flags & ROW_STATUS) || ((to->flags ^ from->flags) & (ROW_STATUS | ROW_CMDLINE)))
        repaint_whole(d, i, to, d->get_columns(d));
    else
        rewrite_from_difference(d, i, to, from);
}

// Sets or clears ROW_CHANGED in both pictures together, leaving that bit itself out of the
// comparison. Code that alters a row in either picture calls this so that update_rows knows
// whether to look at it.
void compare_row(int i) {
    if (i < 0 || i >= screen_rows) return;
    ScreenRow *w = &wanted_screen[i];
    ScreenRow *a = &actual_screen[i];
    uint32_t wf = w->flags & ~ROW_CHANGED;
    bool same = wf == (a->flags & ~ROW_CHANGED) && w->length == a->length;
    for (int k = 0; same && k < w->length; k++) same = w->text[k] == a->text[k];
    if (same) {
        w->flags = a->flags = wf;
    } else {
        w->flags |= ROW_CHANGED;
        a->flags |= ROW_CHANGED;
    }
}

// Records the console row as empty. The next update then erases nothing beyond the new text, so
// the row on the console must really be blank when this is called.
void invalidate_row(int i) {
    if (i < 0 || i >= screen_rows) return;
    actual_screen[i].length = 0;
    actual_screen[i].text[0] = 0;
    compare_row(i);
}

namespace {

// Fills wanted rows from start on with the line's rows from its row skip on
// (the rows before it are laid out but not kept).  A slice stops at the
// window's last text row; a whole line that does not fit makes the rows a
// column of "@" and answers 0.
int build_rows(Window *w, Line *line, int start, uint32_t number, int skip, bool slice) {
    // A window of its status row alone (a tiny screen) has no text rows.
    if (start < w->first_row || start >= w->last_row || start >= screen_rows) return 0;
    int cols = static_cast<int>(w->columns);
    int row = start - skip, col = 0, count = 0;
    char16_t pending[MAX_PENDING];
    int npending = 0;
    bool list = param_value(P_LIST) != 0;
    bool dollar_given = false;
    if (param_value(P_NUMBER)) {
        gs_clear(&number_text);
        gs_format(&number_text, u"%6ld  ", static_cast<int32_t>(number));
        for (const char16_t *p = gs_text(&number_text); *p && col < cols; p++, col++)
            if (row >= start) wanted_screen[row].text[col] = *p;
    }
    const char16_t *p = line->text;
    if (skip > 0) {
        // The skipped rows are not walked where the measure knows a place in them.
        LayoutPoint from = layout_point_before_row(w, line, skip);
        p += from.index;
        row += from.row;
        col = from.index > 0 ? from.column : col;
        count = from.vcol;
    }
    for (;;) {
        char16_t cell;
        bool continued = npending > 0;
        if (continued) {
            cell = pending[--npending];
        } else if (static_cast<char16_t>(*p - 0x20) < 0x5F) {
            cell = *p++; // printable ASCII shows as itself under every character display
        } else if (*p) {
            const char16_t *form;
            int width = CharDisplay(*p++, &form, count);
            if (width > MAX_PENDING - npending) width = MAX_PENDING - npending;
            for (int k = width - 1; k >= 1; k--) pending[npending++] = form[k];
            cell = form[0];
        } else if (list && !dollar_given) {
            dollar_given = true;
            pending[npending++] = 0;
            cell = u'$';
        } else {
            cell = 0;
        }
        if (cell == 0) {
            if (row >= start) close_row(row, col);
            return row - start + 1;
        }
        // A form starts a row when it does not fit in the rest of this one;
        // a form wider than the window then runs on, row after full row.
        if (col > 0 && col + (continued ? 0 : npending) >= cols) {
            if (row >= start) close_row(row, col);
            row++;
            col = 0;
        }
        if (row >= w->last_row) {
            if (slice) return row - start;
            for (int r = start; r < w->last_row; r++) set_row(r, u"@", 1, ROW_FILLER);
            return 0;
        }
        // The rows skipped are laid out for where the later ones begin.
        if (row >= start) wanted_screen[row].text[col] = cell;
        col++;
        count++;
    }
}

} // namespace

int build_line_rows(Window *w, Line *line, int start, uint32_t number) {
    return build_rows(w, line, start, number, 0, false);
}

void build_window_rows(Window *w) {
    int row = w->first_row;
    Line *line = w->top;
    uint32_t number = line ? line_number(line) : 0;
    Line *tail = w->buffer->tail;
    int skip = line ? tall_view_skip(w) : -1;
    if (skip >= 0) {
        // The slice is all the window shows; the cell after the line's end,
        // where the cursor may stand, is a blank row.
        row += build_rows(w, line, row, number, skip, true);
        for (; row < w->last_row; row++) set_row(row, u"", 0, ROW_TEXT);
        w->bottom = line;
        return;
    }
    while (line && row < w->last_row && line != tail) {
        int n = build_line_rows(w, line, row, number);
        if (n == 0) {
            row = w->last_row;
            break;
        }
        row += n;
        line = line_next(line);
        number++;
    }
    w->bottom = line;
    for (; row < w->last_row; row++) set_row(row, u"~", 1, ROW_FILLER);
}

// The message's characters, each as its display form so that a wide or a
// control character never overflows the row; a form that does not fit whole
// is left out.
void build_status_row(Window *w) {
    if (w->last_row < 0 || w->last_row >= screen_rows) return;
    ScreenRow *r = &wanted_screen[w->last_row];
    // With 80 columns and no reserved ones the limit is 79. In a window too narrow for the reserve
    // it is 0 or less, both loops are skipped and the row stays empty.
    int limit = static_cast<int>(w->columns) - status_reserve;
    int n = 0;
    for (const char16_t *p = gs_text(&w->message); *p && n < limit; p++) {
        const char16_t *form = p;
        int width = *p == WIDE_FILLER ? 1 : CharDisplay(*p, &form, n);
        if (n + width > limit) break;
        for (int k = 0; k < width; k++) r->text[n++] = form[k];
    }
    while (n < limit) r->text[n++] = u' ';
    r->text[n > 0 ? n : 0] = 0;
    r->length = n > 0 ? n : 0;
    bool readonly = param_value(P_READONLY) || (w->buffer && (w->buffer->flags & BUF_READONLY));
    r->flags = ROW_STATUS | (readonly ? ROW_READONLY : 0);
    compare_row(w->last_row);
}

void show_cmdline(Window *w) {
    if (w->last_row < 0 || w->last_row >= screen_rows) return;
    ScreenRow *r = &wanted_screen[w->last_row];
    int limit = static_cast<int>(w->columns) - status_reserve;
    int cursor = 0;
    int n = cmdline_view(r->text, limit, &cursor);
    r->text[n] = 0;
    r->length = n;
    r->flags = ROW_CMDLINE | ROW_CHANGED;
    update_rows(w->driver, w->last_row, 1);
    // The row may already have been on the screen as it is, and then nothing
    // was written: the cursor must still wait at the end of the typed text.
    if (message_state & MS_UPDATE) {
        w->driver->move_cursor(w->driver, w->last_row, cursor);
        w->driver->flush(w->driver);
    }
}

void update_rows(ScreenDriver *d, int start, int count) {
    if (!(message_state & MS_UPDATE)) return;
    int cols = d->get_columns(d);
    d->set_attribute(d, attribute(P_COLOR));
    for (int i = start; i < start + count && i < screen_rows; i++) {
        if (i < 0) continue;
        ScreenRow *w = &wanted_screen[i];
        ScreenRow *a = &actual_screen[i];
        if (!((w->flags | a->flags) & ROW_CHANGED)) continue;
        uint32_t wf = w->flags;
        paint_row(d, i, w, a);
        copy_text(a, w, cols);
        a->length = w->length;
        a->text[a->length < cols ? a->length : cols] = 0;
        a->flags = (a->flags & ~(ROW_CHANGED | DRAWN_KIND)) | (wf & DRAWN_KIND);
        w->flags &= ~ROW_CHANGED;
    }
    d->flush(d);
}

namespace {

bool deferred = false;

// What build_window_rows leaves in the window's bottom, found by the
// measures alone: the first line from the top that is not shown whole.
void follow_bottom(Window *w) {
    if (w->rows < 2) return;
    Line *line = w->top;
    if (line && tall_view_skip(w) >= 0) {
        w->bottom = line;
        return;
    }
    Line *tail = w->buffer->tail;
    int row = w->first_row;
    while (line && row < w->last_row && line != tail) {
        row += line_rows(w, line);
        if (row > w->last_row) break;
        line = line_next(line);
    }
    w->bottom = line;
}

void follow_buffer_bottoms(Buffer *buffer) {
    Window *w = current_window;
    do {
        if (w->buffer == buffer) follow_bottom(w);
        w = next_window(w);
    } while (w != current_window);
}

// While redraws wait, the cursor line is measured as a redraw would build
// it: a change of its height is what makes a redraw build every window.
void follow_cursor_line(Window *w) {
    if (w->rows < 2) return;
    if (tall_view_skip(w) >= 0 || line_rows(w, w->cursor->line) != w->cursor_rows) follow_buffer_bottoms(w->buffer);
}

} // namespace

void defer_redraws() { deferred = true; }

void end_deferred_redraws() {
    if (!deferred) return;
    deferred = false;
    if (current_buffer) redraw_buffer_windows(current_buffer);
}

bool redraws_deferred() { return deferred; }

void reset_screen_state() { deferred = false; }

void redraw_cursor_line(Window *w) {
    if (deferred) return follow_cursor_line(w);
    if (w->rows < 2) return;
    Line *line = w->cursor->line;
    if (tall_view_skip(w) >= 0) {
        if (line_rows(w, line) == w->cursor_rows)
            redraw_window(w);
        else
            redraw_buffer_windows(w->buffer);
        return;
    }
    int first = line_rows(w, line) > 1 ? rows_between(w, w->top, line) : w->cursor_row;
    int n = build_line_rows(w, line, w->first_row + first, line_number(line));
    if (n == w->cursor_rows)
        update_rows(w->driver, w->first_row + first, n);
    else
        redraw_buffer_windows(w->buffer);
}

void redraw_window(Window *w) {
    if (deferred) return follow_bottom(w);
    if (w->rows < 2) return;
    build_window_rows(w);
    update_rows(w->driver, w->first_row, static_cast<int>(w->rows));
}

void redraw_all() {
    Window *w = current_window;
    if (!w) return;
    if (deferred) {
        do {
            follow_bottom(w);
            w = next_window(w);
        } while (w != current_window);
        return;
    }
    do {
        if (w->rows >= 2) build_window_rows(w);
        if (w->rows >= 1) build_status_row(w);
        w = next_window(w);
    } while (w != current_window);
    update_rows(current_window->driver, 0, current_window->driver->rows);
}

void redraw_screen() {
    if (!current_window) return;
    // Clearing also empties the actual picture; otherwise rows that compare equal would not be
    // sent to the blank console.
    clear_screen(current_window);
    redraw_all();
}

void clear_screen(Window *w) {
    ScreenDriver *d = w->driver;
    d->set_attribute(d, attribute(P_COLOR));
    d->clear_all(d);
    for (int i = 0; i < screen_rows; i++) invalidate_row(i);
}

void insert_rows(Window *w, int r, int n) {
    if (deferred || !may_scroll(w, r, n)) return;
    int a = w->first_row + r;
    if (!scroll_console(w, a, -n)) return;
    for (int i = w->last_row - 1; i >= a + n; i--) swap_actual(i, i - n);
    for (int i = a; i < a + n; i++) invalidate_row(i);
}

void delete_rows(Window *w, int r, int n) {
    if (deferred || !may_scroll(w, r, n)) return;
    int a = w->first_row + r;
    if (!scroll_console(w, a, n)) return;
    for (int i = a; i + n < w->last_row; i++) swap_actual(i, i + n);
    for (int i = w->last_row - n; i < w->last_row; i++) invalidate_row(i);
}

void insert_char_on_screen(Window *w, char16_t ch) {
    ScreenDriver *d = w->driver;
    if (deferred || !(message_state & MS_UPDATE) || !d->insert_text) return;
    const char16_t *text = w->cursor->line->text;
    int index = w->cursor->index;
    if (!text[index] || !text[index + 1]) return;
    if (w->cursor_rows != 1 && w->cursor_vcol != w->cursor_col) return;
    const char16_t *form;
    int width = CharDisplay(ch, &form, w->cursor_vcol);
    if (w->cursor_col + width >= static_cast<int>(w->columns)) return;
    if (!param_value(P_LIST) && param_value(P_TABS))
        for (int i = index; text[i]; i++)
            if (text[i] == u'\t') return;
    char16_t cells[MAX_PENDING + 1];
    for (int k = 0; k < width && k < MAX_PENDING; k++) cells[k] = form[k];
    cells[width < MAX_PENDING ? width : MAX_PENDING] = 0;
    int row = w->first_row + w->cursor_row;
    d->insert_text(d, row, w->cursor_col, cells);
    ScreenRow *a = &actual_screen[row];
    int length = a->length + width;
    if (length > static_cast<int>(w->columns)) length = static_cast<int>(w->columns);
    for (int k = length - 1; k >= w->cursor_col + width; k--) a->text[k] = a->text[k - width];
    for (int k = 0; k < width && w->cursor_col + k < length; k++) a->text[w->cursor_col + k] = cells[k];
    a->length = length;
    a->text[length] = 0;
}

void place_cursor(Window *w) {
    if (deferred || !(message_state & MS_UPDATE)) return;
    ScreenDriver *d = w->driver;
    d->move_cursor(d, w->first_row + w->cursor_row, w->cursor_col);
    d->flush(d);
}
