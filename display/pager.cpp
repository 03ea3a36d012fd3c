// The paged display: long listings fill the screen band by band and wait
// for a key between pages.
#include <cstring>

#include "console/unicode.h"
#include "core/input.h"
#include "display/cursor.h"
#include "display/driver.h"
#include "display/hold.h"
#include "display/message.h"
#include "display/screen.h"
#include "params/params.h"
#include "text/model.h"

namespace {

DisplaySource display_source = nullptr;
uint32_t display_asked = 0; // the band width the listing asked for
bool display_full = false;  // it asked for the whole width
uint32_t display_width = 0;
int32_t display_total = 0;
uint32_t display_list = 0;
uint32_t display_waiting = 0;
// The lines taken from the source since the current page began, each with
// its terminator, so that a change of the screen's size can show the page
// again: the source gives each line once.  The page began at page_start,
// perhaps inside its first line, which begins at page_line; read_at is
// what the next row shows (at the end of kept when a new line is wanted),
// inside the line that begins at line_start.
GrowString kept;
uint32_t page_start = 0;
uint32_t page_line = 0;
uint32_t read_at = 0;
uint32_t line_start = 0;
bool source_done = false;

void show_prompt(const char16_t *text) {
    ScreenDriver *d = current_window->driver;
    int r = d->rows - 1;
    // On a screen narrower than the prompt only what fits is shown, short
    // of the last column: the rest would wrap past the last row and scroll
    // the screen.
    char16_t fitted[32];
    size_t length = wstr_len(text);
    size_t room = d->columns > 1 ? static_cast<size_t>(d->columns - 1) : 0;
    if (length > room) length = room;
    if (length > 31) length = 31;
    for (size_t i = 0; i < length; i++) fitted[i] = text[i];
    fitted[length] = 0;
    d->move_cursor(d, r, 0);
    d->set_attribute(d, static_cast<uint16_t>(param_value(P_STATUSCOLOR)));
    d->write_text(d, r, 0, fitted);
    d->set_attribute(d, static_cast<uint16_t>(param_value(P_COLOR)));
    d->move_cursor(d, r, static_cast<int>(length));
    d->flush(d);
}

void forget_kept() {
    gs_free(&kept);
    page_start = page_line = read_at = line_start = 0;
    source_done = false;
}

int end_listing(Window *w) {
    clear_screen(w);
    keep_cursor_visible(w);
    redraw_all();
    input_state = STATE_NORMAL;
    display_waiting = 0;
    forget_kept();
    if (interrupted) report_interrupt = 1;
    return 1;
}

// The widest form is a tab shown as blanks with the largest "tabstop".
constexpr int MAX_FORM = 32;

// Shows as much of the line at read_at as fits on one row of a band;
// answers true when the line is finished (its "$" placed in list mode), and
// read_at is then past its terminator.
bool show_row_part(ScreenDriver *d, int row, int band) {
    const char16_t *line = kept.chars + read_at;
    const char16_t *c = line;
    int a = 0;
    int width = static_cast<int>(display_width);
    bool finished = true;
    for (; *c; c++) {
        const char16_t *form;
        int w = CharDisplay(*c, &form, display_list ? -1 : a);
        if (a + w > width) {
            if (a > 0) {
                finished = false;
                break;
            }
            w = width; // wider than the band: cut, or the listing would never move on
        }
        char16_t cells[MAX_FORM + 1];
        if (w > MAX_FORM) w = MAX_FORM;
        for (int i = 0; i < w; i++) cells[i] = form[i];
        cells[w] = 0;
        d->write_text(d, row, band + a, cells);
        a += w;
    }
    if (finished && display_list) {
        if (a >= width)
            finished = false;
        else
            d->write_char(d, row, band + a, u'$');
    }
    read_at += static_cast<uint32_t>(c - line);
    if (finished) line_start = ++read_at;
    return finished;
}

enum TakeAnswer { LINE_KEPT, LINE_NONE, LINE_LOST };

// Keeps the source's next line.  One that cannot be kept ends the listing
// with "Not enough memory!": the heap says it when the string's first block
// fails, the listing when a later growth does, which is silent.
TakeAnswer take_line(Window *w) {
    if (source_done) return LINE_NONE;
    const char16_t *line = display_source();
    if (!line) {
        source_done = true;
        return LINE_NONE;
    }
    bool reported = kept.capacity == 0;
    if (gs_append(&kept, line, wstr_len(line) + 1)) return LINE_KEPT;
    end_listing(w);
    if (!reported) show_error(w, u"Not enough memory!");
    return LINE_LOST;
}

// What was shown before the page began is not wanted again.  Dropped only
// once it is half of what is kept, so that a line longer than many pages is
// not moved for each one.
void drop_shown() {
    page_start = read_at;
    page_line = line_start;
    if (page_line == 0 || page_line < kept.length / 2) return;
    std::memmove(kept.chars, kept.chars + page_line, (kept.length - page_line) * sizeof(char16_t));
    kept.length -= page_line;
    page_start -= page_line;
    read_at -= page_line;
    line_start -= page_line;
    page_line = 0;
}

void fit_bands(const Window *w) {
    display_width = display_full || display_asked > w->columns ? w->columns : display_asked;
    if (display_width == 0) display_width = 1;
    display_total = static_cast<int32_t>(display_width * (w->columns / display_width));
}

// Fills the screen from read_at on and waits with its prompt.
int show_page(Window *w) {
    ScreenDriver *d = w->driver;
    if (d->rows < 2) {
        // No row for lines above the prompt: pages would show nothing and
        // never end, so the next key ends the listing, and a screen grown
        // before it shows the page.
        if (d->rows == 1) {
            d->clear_all(d);
            show_prompt(u"[Hit return to continue] ");
        }
        display_waiting = 1;
        return 0;
    }
    d->clear_all(d);
    for (int s = 0; s < display_total; s += static_cast<int>(display_width)) {
        for (int i = 0; i <= d->rows - 2; i++) {
            if (read_at == kept.length) {
                TakeAnswer taken = take_line(w);
                if (taken == LINE_LOST) return 1;
                if (taken == LINE_NONE) {
                    show_prompt(u"[Hit return to continue] ");
                    display_waiting = 1;
                    return 0;
                }
            }
            show_row_part(d, i, s);
        }
    }
    show_prompt(u"[More] ");
    return 0;
}

} // namespace

void reset_pager_state() {
    display_source = nullptr;
    display_asked = 0;
    display_full = false;
    display_width = 0;
    display_total = 0;
    display_list = 0;
    display_waiting = 0;
    forget_kept();
}

void display_start(Window *w, DisplaySource source, uint32_t width, bool list) {
    // The listing draws straight onto the console, over what it shows.
    release_screen();
    input_state = STATE_DISPLAY;
    display_source = source;
    display_asked = width;
    display_full = width >= w->columns;
    fit_bands(w);
    display_list = list;
    // A new listing starts fresh even if the last one was left unfinished.
    forget_kept();
    display_waiting = 0;
    display_page(w);
}

int display_page(Window *w) {
    if (display_waiting || interrupted) return end_listing(w);
    drop_shown();
    return show_page(w);
}

void display_redraw(Window *w) {
    if (input_state != STATE_DISPLAY) return;
    fit_bands(w);
    read_at = page_start;
    line_start = page_line;
    display_waiting = 0;
    show_page(w);
}
