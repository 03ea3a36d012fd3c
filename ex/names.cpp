// File names typed in double quotes, where a file name cannot hold one: the
// quotes only keep the name's blanks with it, as the system's own shell and
// its "Copy as path" have them.
#include "display/message.h"
#include "ex/parse.h"
#include "text/growstring.h"
#include "text/model.h"

char16_t *unquoted_names(const char16_t *text, bool words) {
    GrowString out = {};
    // The string's first room is reported when it cannot be had; a later
    // growth fails silently, and is reported below.
    if (!gs_putc(&out, 0)) return nullptr;
    gs_clear(&out);
    bool quoted = false, ok = true;
    for (const char16_t *p = text; ok && *p; ++p) {
        if (*p == u'"') {
            quoted = !quoted;
            continue;
        }
        // The word splitter keeps a blank that a backslash escapes.
        if (words && quoted && (*p == u' ' || *p == u'\t')) ok = gs_putc(&out, u'\\');
        ok = ok && gs_putc(&out, *p);
    }
    if (!ok) show_error(current_window, u"Not enough memory!");
    char16_t *copy = ok ? dup_string(gs_text(&out)) : nullptr;
    gs_free(&out);
    return copy;
}
