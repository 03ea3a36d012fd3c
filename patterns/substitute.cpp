// Substitute and global commands: not yet built.
#include "patterns/substitute.h"

#include "display/message.h"

namespace {

void not_yet(Window *w) { show_error(w, u"Unimplemented command."); }

} // namespace

int32_t substitute_command(Window *w, Line *, Line *, const char16_t *) { return not_yet(w), 0; }
int32_t repeat_substitute(Window *w, Line *, Line *, const char16_t *) { return not_yet(w), 0; }
int32_t repeat_substitute_search(Window *w, Line *, Line *, const char16_t *) { return not_yet(w), 0; }
int32_t global_command(Window *w, Line *, Line *, const char16_t *, bool) { return not_yet(w), 0; }
