// Preserve files.
#pragma once

struct Buffer;
struct Window;

// Writes the preserve file of every modified buffer; true when all were
// written (a failure does not stop the others).  A failure is reported on
// the window when report is set; without it nothing is drawn.
bool preserve_all(bool report = true);
// The safety copy made before a buffer is written in place; false
// (reported) when it could not be made and the write must not go on.
// *made tells whether a new one holds the text as it is now ("standard"
// lets a recent copy do).
bool preserve_before_write(Window *window, bool *made);
// The same before a file is replaced whole, which leaves the old file as it
// was until the new one is complete: only "paranoid", whose copy outlives
// the write, still makes one.
bool preserve_before_replace(Window *window);
// The buffer was written: its copy goes, if the name still holds the copy
// the buffer put there (another buffer or session may have claimed the name
// since, or someone planted a file there).
void preserve_discard(Buffer *buffer);
// The buffer's last copy while its name still holds it; null when none.
const char16_t *preserve_copy(Buffer *buffer);
// No copy claimed by any buffer.
void reset_preserve_state();
