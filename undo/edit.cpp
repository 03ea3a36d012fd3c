// The change check of "edit": once turned off, editing stays off for good.
#include "display/errornotes.h"
#include "display/message.h"
#include "display/windows.h"
#include "params/params.h"
#include "text/model.h"
#include "undo/undo.h"

bool edit_changed(Window *window, intptr_t value, bool report) {
    if (value && !param_value(P_EDIT)) {
        report_error(report, window ? window : current_window, u"Can't set edit once it has been unset");
        return false;
    }
    if (!value && report && current_window) {
        Window *w = current_window;
        do {
            if (w->buffer) w->buffer->flags |= BUF_NOEDIT;
            w = next_window(w);
        } while (w && w != current_window);
    }
    return true;
}
