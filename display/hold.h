// Holding the screen back while keys are waiting.  What the editor draws
// during a hold reaches the actual picture only; releasing the hold sends
// the console what differs from what it really shows, once, and puts its
// cursor where the last drawing left it.  The final screen is the one the
// keys would have left typed one at a time.
#pragma once

struct ScreenDriver;

// From now on the driver's drawing reaches the pictures only; nothing when
// already held.  The bell still rings at once.
void hold_screen(ScreenDriver *driver);
// Brings the console up to date and ends the hold.
void release_screen();
// Ends the hold without sending anything, for pictures that are being made
// anew (the console changed size and will be drawn whole).
void drop_screen_hold();
bool screen_held();
