// Tags: not yet built; every lookup fails as "Tag not found".
#include "patterns/tags.h"

#include "display/message.h"
#include "text/model.h"

bool tag_lookup(Window *w, const char16_t *, bool, bool) {
    show_error(w, u"Tag not found");
    return false;
}

void tag_word_under_cursor() { show_error(current_window, u"Tag not found"); }
