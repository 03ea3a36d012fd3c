// Preserve files.
#pragma once

struct Window;

// Writes the preserve file of every modified buffer; true when all were
// written (a failure is reported and does not stop the others).
bool preserve_all();
// The safety copy made before a buffer is written; false (reported) when it
// could not be made and the write must not go on.
bool preserve_before_write(Window *window);
// The same before a file is replaced whole, which leaves the old file as it
// was until the new one is complete: only "paranoid", whose copy outlives
// the write, still makes one.
bool preserve_before_replace(Window *window);
