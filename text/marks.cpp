// Marks: named positions that follow their lines, and the context mark.
#include "text/marks.h"

#include <cwctype>

#include "text/model.h"

namespace {

bool is_mark_letter(char16_t name) { return name != 0 && std::iswalpha(static_cast<wint_t>(name)); }

Mark *mark_slot(Buffer *buffer, char16_t name) {
    for (Mark &mark : buffer->marks)
        if (mark.name == name) return &mark;
    return nullptr;
}

} // namespace

void clear_marks(Buffer *buffer) {
    for (Mark &mark : buffer->marks) mark.name = 0;
    buffer->context_set = 0;
}

bool set_mark(char16_t name, Buffer *buffer, Position position) {
    if (!is_mark_letter(name)) return false;
    Mark *slot = mark_slot(buffer, name);
    if (!slot) slot = mark_slot(buffer, 0);
    if (!slot) return false;
    slot->name = name;
    slot->pos = position;
    return true;
}

void set_context_mark(Window *window) {
    Buffer *buffer = window->buffer;
    buffer->context_mark = *window->cursor;
    buffer->context_set = 1;
}

Position *find_mark(char16_t name, Buffer *buffer) {
    if (name == u'\'' || name == u'`') return buffer->context_set == 1 ? &buffer->context_mark : nullptr;
    if (name == 0) return nullptr;
    Mark *slot = mark_slot(buffer, name);
    return slot ? &slot->pos : nullptr;
}

void drop_marks(Line *line, Buffer *buffer) {
    for (Mark &mark : buffer->marks)
        if (mark.name != 0 && mark.pos.line == line) mark.name = 0;
    if (buffer->context_set == 1 && buffer->context_mark.line == line) buffer->context_set = 0;
}
