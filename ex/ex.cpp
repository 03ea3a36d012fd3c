// Ex commands.  Until the command table arrives only quitting is known.
#include "ex/ex.h"

#include "console/process.h"
#include "display/message.h"
#include "text/model.h"

void ex_execute(const char16_t *text, bool report) {
    while (*text == u' ' || *text == u'\t') text++;
    static const char16_t *const quits[] = {u"q", u"q!", u"quit", u"quit!"};
    for (const char16_t *q : quits)
        if (wstr_cmp(text, q) == 0) editor_exit(0);
    if (report) show_error(current_window, u"Unrecognized command");
}

// Remembers the first name; reading files comes with the file layer.
bool ex_next(Window *w, int count, char16_t **names, bool) {
    if (count < 1) return false;
    char16_t *name = dup_string(names[0]);
    if (!name) return false;
    free_mem(w->buffer->filename);
    w->buffer->filename = name;
    show_file_info(w);
    return true;
}
