// The paged display: long listings fill the screen band by band and wait
// for a key between pages.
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
uint32_t display_width = 0;
int32_t display_total = 0;
uint32_t display_list = 0;
const char16_t *display_line = nullptr;
uint32_t display_waiting = 0;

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

int end_listing(Window *w) {
    clear_screen(w);
    keep_cursor_visible(w);
    redraw_all();
    input_state = STATE_NORMAL;
    display_waiting = 0;
    if (interrupted) report_interrupt = 1;
    return 1;
}

// The widest form is a tab shown as blanks with the largest "tabstop".
constexpr int MAX_FORM = 32;

// Shows as much of display_line as fits on one row of a band; answers true
// when the line is finished (its "$" placed in list mode).
bool show_row_part(ScreenDriver *d, int row, int band) {
    int a = 0;
    int width = static_cast<int>(display_width);
    while (*display_line) {
        const char16_t *form;
        int w = CharDisplay(*display_line, &form, display_list ? -1 : a);
        if (a + w > width) {
            if (a > 0) return false;
            w = width; // wider than the band: cut, or the listing would never move on
        }
        char16_t cells[MAX_FORM + 1];
        if (w > MAX_FORM) w = MAX_FORM;
        for (int i = 0; i < w; i++) cells[i] = form[i];
        cells[w] = 0;
        d->write_text(d, row, band + a, cells);
        display_line++;
        a += w;
    }
    if (display_list) {
        if (a >= width) return false;
        d->write_char(d, row, band + a, u'$');
    }
    return true;
}

} // namespace

void reset_pager_state() {
    display_source = nullptr;
    display_width = 0;
    display_total = 0;
    display_list = 0;
    display_line = nullptr;
    display_waiting = 0;
}

void display_start(Window *w, DisplaySource source, uint32_t width, bool list) {
    // The listing draws straight onto the console, over what it shows.
    release_screen();
    input_state = STATE_DISPLAY;
    display_source = source;
    display_width = width < w->columns ? width : w->columns;
    if (display_width == 0) display_width = 1;
    display_total = static_cast<int32_t>(display_width * (w->columns / display_width));
    display_list = list;
    // A new listing starts fresh even if the last one was left unfinished.
    display_line = nullptr;
    display_waiting = 0;
    display_page(w);
}

int display_page(Window *w) {
    if (display_waiting || interrupted) return end_listing(w);
    ScreenDriver *d = w->driver;
    d->clear_all(d);
    for (int s = 0; s < display_total; s += static_cast<int>(display_width)) {
        for (int i = 0; i <= d->rows - 2; i++) {
            if (!display_line) {
                display_line = display_source();
                if (!display_line) {
                    show_prompt(u"[Hit return to continue] ");
                    display_waiting = 1;
                    return 0;
                }
            }
            if (show_row_part(d, i, s)) display_line = nullptr;
        }
    }
    show_prompt(u"[More] ");
    return 0;
}
