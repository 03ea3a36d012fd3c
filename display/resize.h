// Following a change of the console's size.
#pragma once

// Makes the screen pictures again for the console's new size, lays the
// windows out over it, keeps every cursor visible and redraws: the windows,
// or the page of a listing being shown.
void screen_resized();
// Lays count windows, listed top to bottom, over total rows by their shares
// (the rows each had when the layout was chosen).  Each gets minimum rows
// ("minrows") and the current one a text row too, while the screen has them;
// the rest goes in proportion to the shares.  Answers the heights in rows.
void share_rows(const int *shares, int *rows, int count, int total, int current, int minimum);
