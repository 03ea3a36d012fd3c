// Preserve files: nothing is kept yet.
#include "files/preserve.h"

void preserve_all() {}

bool preserve_before_write(Window *) { return true; }
