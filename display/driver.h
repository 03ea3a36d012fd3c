// The table of screen operations every window draws through.
#pragma once

#include <cstdint>

struct Window;
struct ScreenDriver;

using DriverQuery = int (*)(ScreenDriver *);
using DriverAction = void (*)(ScreenDriver *);
using DriverAt = void (*)(ScreenDriver *, int row, int column);
using DriverWriteCount = void (*)(ScreenDriver *, int row, int column, int count, const char16_t *text);
using DriverWriteText = void (*)(ScreenDriver *, int row, int column, const char16_t *text);
using DriverWriteChar = void (*)(ScreenDriver *, int row, int column, char16_t ch);
using DriverAttribute = void (*)(ScreenDriver *, uint16_t attribute);
using DriverScrollBand = bool (*)(ScreenDriver *, int top, int bottom, int n);

// Slot order is fixed: 0 spare_query ... 15 scroll_band.  Slots 14 and 15 may
// be empty; the screen update then rewrites rows instead.
struct ScreenDriver {
    Window *window;
    int32_t rows;
    int32_t columns;
    DriverQuery spare_query;
    DriverAction spare_action;
    DriverQuery get_rows;
    DriverQuery get_columns;
    DriverAction clear_all;
    DriverAt clear_to_eol;
    DriverAt move_cursor;
    DriverWriteCount write_count;
    DriverWriteText write_text;
    DriverWriteChar write_char;
    DriverAttribute set_attribute;
    DriverQuery reserved_columns;
    DriverAction flush;
    DriverAction alert;
    DriverWriteText insert_text;
    DriverScrollBand scroll_band;
};

// The one driver: thin wrappers over the console output operations.
extern ScreenDriver console_driver;
