// The screen update: wanted and actual screen pictures, rows sent on change.
#pragma once

struct Window;
struct ScreenDriver;

void init_screen_arrays(Window *window);
void build_status_row(Window *window);
void show_cmdline(Window *window);
void update_rows(ScreenDriver *driver, int first_row, int count);
void redraw_cursor_line(Window *window);
void redraw_window(Window *window);
void redraw_all();
void redraw_screen();
void clear_screen(Window *window);
void place_cursor(Window *window);
