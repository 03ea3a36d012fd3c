// The ex command line.  Until the parser and the command table arrive, only
// quitting is known.
#include "console/process.h"
#include "display/message.h"
#include "ex/ex.h"
#include "text/model.h"

void ex_execute(const char16_t *text, bool report) {
    while (*text == u' ' || *text == u'\t') text++;
    static const char16_t *const quits[] = {u"q", u"q!", u"quit", u"quit!"};
    for (const char16_t *q : quits)
        if (wstr_cmp(text, q) == 0) editor_exit(0);
    if (report) show_error(current_window, u"Unrecognized command");
}
