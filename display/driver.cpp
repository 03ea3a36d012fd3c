// The console driver: each screen operation is one or two console calls.
#include "display/driver.h"

#include "console/console.h"

namespace {

// Carries out the screen driver's operations on the console. The functions are reached through the
// table console_driver; the driver pointer serves only to read the rows and columns that
// editor_start stores there. Those that write or clear at a given place move the cursor there
// first, since the console calls for text and clearing take no position.
int spare_query(ScreenDriver *) { return 0; }
void spare_action(ScreenDriver *) {}
int get_rows(ScreenDriver *d) { return d->rows; }
int get_columns(ScreenDriver *d) { return d->columns; }
void clear_all(ScreenDriver *) { ConsoleClear(); }
void clear_to_eol(ScreenDriver *, int row, int column) {
    ConsoleGoto(row, column);
    ConsoleClearEol();
}
void move_cursor(ScreenDriver *, int row, int column) { ConsoleGoto(row, column); }
void write_count(ScreenDriver *, int row, int column, int count, const char16_t *) {
    ConsoleGoto(row, count > 0 ? column + count : column);
}
void write_text(ScreenDriver *, int row, int column, const char16_t *text) {
    ConsoleGoto(row, column);
    ConsolePuts(text, CONSOLE_OUTPUT);
}
void write_char(ScreenDriver *, int row, int column, char16_t ch) {
    ConsoleGoto(row, column);
    ConsolePutc(ch, CONSOLE_OUTPUT);
}
void set_attribute(ScreenDriver *, uint16_t attribute) { ConsoleSetAttribute(attribute); }
int reserved_columns(ScreenDriver *) { return 0; }
void flush(ScreenDriver *) { ConsoleFlush(); }
void alert(ScreenDriver *) {
    // Output still waiting goes out first, so the screen is current when the beep sounds.
    ConsoleFlush();
    ConsoleBeep();
}
// Moves the cursor and inserts nothing; start-up empties this slot anyway.
void insert_text(ScreenDriver *, int row, int column, const char16_t *) { ConsoleGoto(row, column); }
bool scroll_band(ScreenDriver *, int top, int bottom, int n) {
    // Positive n scrolls up and negative n down: -3 becomes a ConsoleScrollDown by 3, and 0 moves
    // nothing.
    if (n > 0) ConsoleScrollUp(top, bottom, n);
    if (n < 0) ConsoleScrollDown(top, bottom, -n);
    return true;
}

} // namespace

// The slots are filled by position, so their order must follow the members of ScreenDriver.
ScreenDriver console_driver = {
    nullptr,      0,           0,           spare_query, spare_action, get_rows,      get_columns,      clear_all,
    clear_to_eol, move_cursor, write_count, write_text,  write_char,   set_attribute, reserved_columns, flush,
    alert,        insert_text, scroll_band,
};
