// Preserve files.
#pragma once

struct Window;

void preserve_all();
// The safety copy made before a buffer is written; false (reported) when it
// could not be made and the write must not go on.
bool preserve_before_write(Window *window);
