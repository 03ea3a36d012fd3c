// Yank buffers: not yet built.  Nothing is stored; putting and executing
// report that the buffer is empty.
#include "undo/yank.h"

#include "display/message.h"

YankBuffer yank_buffers[YANK_BUFFER_COUNT];

YankBuffer *yank_lookup(char16_t name) {
    if (name >= u'a' && name <= u'z') name = static_cast<char16_t>(name - 32);
    if (name < u' ' || name > u'Z') return nullptr;
    return &yank_buffers[name - u' '];
}
void yank_clear(YankBuffer *) {}
void yank_shift_numbered() {}
bool yank_store(Buffer *, Position, Position, bool, char16_t) { return false; }
bool yank_store_text(char16_t, const char16_t *, bool) { return false; }
void yank_put(Window *window, Position, bool, char16_t) { show_error(window, u"Nothing to put!"); }
void yank_execute(Window *window, char16_t, bool) { alert(window); }
Line *copy_lines(Line *, Line *) { return nullptr; }
char16_t *copy_chars(Position, Position) { return nullptr; }
