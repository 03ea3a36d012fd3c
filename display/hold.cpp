// Holding the screen back: the driver's drawing slots are taken by stand-ins
// that only follow where the console's cursor would go, and a copy of the
// actual picture keeps what the console really shows.  The actual picture
// goes on changing exactly as if everything were sent, so sending the rows
// in which it differs from the copy leaves the console as the keys one at a
// time would have.
#include "display/hold.h"

#include "core/startup.h"
#include "display/driver.h"
#include "display/screen.h"
#include "params/params.h"
#include "text/model.h"

namespace {

ScreenDriver *held = nullptr;
ScreenDriver own;           // the held driver's slots, while the stand-ins are in
ScreenRow *shown = nullptr; // what the console shows, row by row
char16_t *shown_block = nullptr;
int shown_rows = 0;
int shown_columns = 0;
int cursor_row = 0;
int cursor_col = 0;
bool cursor_moved = false;
int rows_scrolled = 0; // by the console itself during the hold

void follow(int row, int column) {
    cursor_row = row;
    cursor_col = column;
    cursor_moved = true;
}

void blank_shown_row(int i) {
    shown[i].length = 0;
    shown[i].text[0] = 0;
    shown[i].flags = 0;
}

void blank_shown() {
    for (int i = 0; i < shown_rows; i++) blank_shown_row(i);
}

// Clearing is done at once: it is how the user asks for a clean screen
// (^L), and a console wiped clean is simply blank in the copy.
void held_clear_all(ScreenDriver *d) {
    own.clear_all(d);
    blank_shown();
}
void held_clear_to_eol(ScreenDriver *, int row, int column) { follow(row, column); }
void held_move_cursor(ScreenDriver *, int row, int column) { follow(row, column); }
void held_write_count(ScreenDriver *, int row, int column, int count, const char16_t *) {
    follow(row, count > 0 ? column + count : column);
}
// Each unit is a cell: a wide character's further columns are its fillers.
void held_write_text(ScreenDriver *, int row, int column, const char16_t *text) {
    follow(row, column + static_cast<int>(wstr_len(text)));
}
void held_write_char(ScreenDriver *, int row, int column, char16_t) { follow(row, column + 1); }
void held_set_attribute(ScreenDriver *, uint16_t) {}
void held_flush(ScreenDriver *) {}
void swap_shown(int i, int j) {
    ScreenRow t = shown[i];
    shown[i] = shown[j];
    shown[j] = t;
}

// Rows top..bottom of the console moved by n (up when n > 0); the rows
// left behind are blank.
void move_shown(int top, int bottom, int n) {
    if (bottom >= shown_rows) bottom = shown_rows - 1;
    int height = bottom - top + 1;
    int count = n < 0 ? -n : n;
    if (height <= 0 || count == 0) return;
    if (count > height) count = height;
    if (n > 0) {
        for (int i = top; i + count <= bottom; i++) swap_shown(i, i + count);
        for (int i = bottom - count + 1; i <= bottom; i++) blank_shown_row(i);
    } else {
        for (int i = bottom; i - count >= top; i--) swap_shown(i, i - count);
        for (int i = top; i < top + count; i++) blank_shown_row(i);
    }
}

// A short move is left to the console: a band scroll costs a few bytes
// where sending the rows that moved would cost them all.  Once a hold has
// moved half the screen, every row is likely to be sent anyway, and further
// moves are made in the pictures alone.
bool held_scroll_band(ScreenDriver *d, int top, int bottom, int n) {
    int count = n < 0 ? -n : n;
    if (rows_scrolled + count > shown_rows / 2) return true;
    if (!own.scroll_band(d, top, bottom, n)) return false;
    rows_scrolled += count;
    move_shown(top, bottom, n);
    return true;
}

void take_slots(ScreenDriver *d) {
    own = *d;
    d->clear_all = held_clear_all;
    d->clear_to_eol = held_clear_to_eol;
    d->move_cursor = held_move_cursor;
    d->write_count = held_write_count;
    d->write_text = held_write_text;
    d->write_char = held_write_char;
    d->set_attribute = held_set_attribute;
    d->flush = held_flush;
    // Inserting into a console row is only a shortcut: the row is sent whole
    // at the release instead.
    d->insert_text = nullptr;
    if (d->scroll_band) d->scroll_band = held_scroll_band;
}

void give_slots_back(ScreenDriver *d) {
    d->clear_all = own.clear_all;
    d->clear_to_eol = own.clear_to_eol;
    d->move_cursor = own.move_cursor;
    d->write_count = own.write_count;
    d->write_text = own.write_text;
    d->write_char = own.write_char;
    d->set_attribute = own.set_attribute;
    d->flush = own.flush;
    d->insert_text = own.insert_text;
    d->scroll_band = own.scroll_band;
}

void free_shown() {
    free_mem(shown);
    free_mem(shown_block);
    shown = nullptr;
    shown_block = nullptr;
    shown_rows = shown_columns = 0;
}

// A copy of the actual picture as it stands; false when memory is short,
// and the screen is then drawn as it goes.
bool copy_actual() {
    shown_rows = picture_rows();
    shown_columns = picture_columns();
    size_t width = static_cast<size_t>(shown_columns) + 1;
    shown = static_cast<ScreenRow *>(heap_alloc(sizeof(ScreenRow) * static_cast<size_t>(shown_rows)));
    shown_block = static_cast<char16_t *>(heap_alloc(sizeof(char16_t) * width * static_cast<size_t>(shown_rows)));
    if (!shown || !shown_block) {
        free_shown();
        return false;
    }
    for (int i = 0; i < shown_rows; i++) {
        const ScreenRow &a = actual_screen[i];
        ScreenRow &s = shown[i];
        s.text = shown_block + static_cast<size_t>(i) * width;
        int n = 0;
        for (; a.text[n] && n < shown_columns; n++) s.text[n] = a.text[n];
        s.text[n] = 0;
        s.length = a.length;
        s.flags = a.flags;
    }
    return true;
}

// What the console is told about a row: its cells and how they are coloured.
constexpr uint32_t DRAWN = ROW_STATUS | ROW_CMDLINE | ROW_READONLY;

bool same_row(const ScreenRow &a, const ScreenRow &b) {
    if (a.length != b.length || (a.flags & DRAWN) != (b.flags & DRAWN)) return false;
    for (int k = 0; a.text[k] || b.text[k]; k++)
        if (a.text[k] != b.text[k]) return false;
    return true;
}

} // namespace

void hold_screen(ScreenDriver *d) {
    if (held || !d || !actual_screen) return;
    if (!copy_actual()) return;
    held = d;
    cursor_moved = false;
    rows_scrolled = 0;
    take_slots(d);
}

void release_screen() {
    if (!held) return;
    ScreenDriver *d = held;
    give_slots_back(d);
    held = nullptr;
    d->set_attribute(d, static_cast<uint16_t>(param_value(P_COLOR)));
    for (int i = 0; i < shown_rows; i++)
        if (!same_row(actual_screen[i], shown[i])) paint_row(d, i, &actual_screen[i], &shown[i]);
    if (cursor_moved) d->move_cursor(d, cursor_row, cursor_col);
    d->flush(d);
    free_shown();
}

void drop_screen_hold() {
    if (!held) return;
    give_slots_back(held);
    held = nullptr;
    free_shown();
}

bool screen_held() { return held != nullptr; }
