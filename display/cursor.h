// The cursor's screen position and scrolling to keep it visible.
#pragma once

struct Window;

void compute_cursor(Window *window);
void keep_cursor_visible(Window *window);
