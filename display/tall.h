// A line taller than its window, with the cursor on it: the window shows the
// rows of that line around the cursor instead of a column of "@".
#pragma once

struct Window;

// The rows of the window's top line above the window when it shows a slice
// of that line; -1 when it shows whole lines.
int tall_view_skip(Window *window);
// Keeps the cursor's row in the slice when the cursor's line does not fit in
// the window; true when the window already shows that line and nothing more
// is needed to keep the cursor visible.  When the line is only entered, the
// slice is chosen here and the caller brings the line to the top.
bool follow_tall_line(Window *window, int half);
