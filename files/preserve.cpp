// Preserve files: nothing is kept yet.
#include "files/preserve.h"

void preserve_all() {}
