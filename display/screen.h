// The screen update: a wanted and an actual picture of the screen, row by
// row.  Builders fill wanted rows and mark those that differ; update_rows
// sends only the marked rows of a band.
#pragma once

#include <cstdint>

struct Window;
struct Line;
struct ScreenDriver;

constexpr uint32_t ROW_TEXT = 1;
constexpr uint32_t ROW_FILLER = 2;
constexpr uint32_t ROW_CHANGED = 4;
constexpr uint32_t ROW_STATUS = 8;
constexpr uint32_t ROW_CMDLINE = 16;
constexpr uint32_t ROW_READONLY = 32;

struct ScreenRow {
    char16_t *text; // room for columns + 1, terminated at length
    int32_t length;
    uint32_t flags;
};

extern ScreenRow *wanted_screen;
extern ScreenRow *actual_screen;

void init_screen_arrays(Window *window);
// The pictures' size: the console's rows and columns when they were made.
int picture_rows();
int picture_columns();
// Draws a row as to holds it over a console row that shows from.
void paint_row(ScreenDriver *driver, int row, const ScreenRow *to, const ScreenRow *from);
void compare_row(int row);
void invalidate_row(int row);
int build_line_rows(Window *window, Line *line, int start, uint32_t number);
void build_window_rows(Window *window);
void build_status_row(Window *window);
void show_cmdline(Window *window);
void update_rows(ScreenDriver *driver, int first_row, int count);
void redraw_cursor_line(Window *window);
void redraw_window(Window *window);
void redraw_all();
void redraw_screen();
void clear_screen(Window *window);
void insert_rows(Window *window, int row, int n);
void delete_rows(Window *window, int row, int n);
void insert_char_on_screen(Window *window, char16_t ch);
void place_cursor(Window *window);

// A long run of edits that draws once at its end (a repeated insertion):
// until end_deferred_redraws, the redraws build and send nothing and the
// console's rows are not moved, but every window's bottom still follows the
// measures as the redraws would have left it, so that the view moves as it
// would have; the end redraws the current buffer's windows.
void defer_redraws();
void end_deferred_redraws();
bool redraws_deferred();
void reset_screen_state();
