// Searching: not yet built, so every search fails as "Pattern not found".
#include "patterns/search.h"

#include "display/message.h"

bool search_command(Window *w, const char16_t *, char16_t) {
    show_error(w, u"Pattern not found");
    return false;
}
