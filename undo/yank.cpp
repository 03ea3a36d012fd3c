// Yank buffers: not yet built; the command-line history is not kept.
#include "undo/yank.h"

void yank_store_text(char16_t, const char16_t *, bool) {}
