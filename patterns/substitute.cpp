// Substitute and global commands: not yet built.
#include "patterns/substitute.h"

#include "display/message.h"

namespace {

void not_yet(Window *w) { show_error(w, u"Unimplemented command."); }

} // namespace

void substitute_command(Window *w, Line *, Line *, const char16_t *) { not_yet(w); }
int32_t repeat_substitute(Window *w, Line *, Line *, const char16_t *) { return not_yet(w), 0; }
void repeat_substitute_search(Window *w, Line *, Line *, const char16_t *) { not_yet(w); }
void global_command(Window *w, Line *, Line *, const char16_t *, bool) { not_yet(w); }
