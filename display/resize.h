// Following a change of the console's size.
#pragma once

// Makes the screen pictures again for the console's new size, lays the
// windows out over it, keeps every cursor visible and redraws.
void screen_resized();
// Shares out rows among the windows listed top to bottom: the bottom window
// gains or gives rows first, and none goes below 2 rows while that is possible.
void share_rows(int *rows, int count, int total);
