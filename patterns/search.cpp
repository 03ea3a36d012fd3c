// Searching: not yet built, so every search fails as "Pattern not found".
#include "patterns/search.h"

#include "display/message.h"

bool search_command(Window *w, const char16_t *, char16_t) {
    show_error(w, u"Pattern not found");
    return false;
}

// Nothing is found until patterns are compiled, so the sentence, paragraph
// and section motions fail with the alert.
Position *search_fixed(Window *, const Position *, bool, const char16_t *) { return nullptr; }

// Until patterns are compiled no address search finds a line.
Line *search_address(Window *w, char16_t, const char16_t **) {
    show_error(w, u"Pattern not found");
    return nullptr;
}
