// Messages and the file information on a window's status row.
#include "display/message.h"

#include "core/startup.h"
#include "display/driver.h"
#include "display/errornotes.h"
#include "display/screen.h"
#include "files/form.h"
#include "params/params.h"
#include "text/model.h"

void show_status_row(Window *w) {
    build_status_row(w);
    update_rows(w->driver, w->last_row, 1);
}

namespace {

// The window whose message was shown since the last key.  The file
// information that a moved view puts on the status row would hide it before
// the user could read it (a count of substitutions, a warning of the read, a
// failed write), so it stays until the next key.
Window *kept_message = nullptr;

void show_list(Window *w, const char16_t *format, const FormatArg *args, uint32_t count) {
    gs_clear(&w->message);
    gs_format_list(&w->message, format, args, count);
    if (w->message.length)
        kept_message = w;
    else if (kept_message == w)
        kept_message = nullptr;
    show_status_row(w);
}

} // namespace

void reset_message_state() {
    kept_message = nullptr;
    reset_error_notes();
}

// Messages may come before the first window exists (settings read at
// start-up); there is nowhere to show them then.
void show_message_list(Window *w, const char16_t *format, const FormatArg *args, uint32_t count) {
    if (w) show_list(w, format, args, count);
}

void show_error_list(Window *w, const char16_t *format, const FormatArg *args, uint32_t count) {
    if (errors_held()) {
        hold_error_list(format, args, count);
        return;
    }
    if (!w) return;
    alert(w);
    show_list(w, format, args, count);
}

void alert(Window *w) {
    if (w && w->driver) w->driver->alert(w->driver);
}

void message_key_typed() { kept_message = nullptr; }

void forget_window_message(const Window *w) {
    if (kept_message == w) kept_message = nullptr;
}

void show_file_info(Window *w) {
    if (message_state & MS_FILEINFO) {
        Buffer *b = w->buffer;
        gs_clear(&w->message);
        if (b->filename)
            gs_format(&w->message, u"\"%s\" [%s,%s] ", b->filename, buffer_codetype_name(b), buffer_format_name(b));
        else
            gs_format(&w->message, u"No File [%s,%s] ", buffer_codetype_name(b), buffer_format_name(b));
        int32_t line = static_cast<int32_t>(line_number(w->cursor->line));
        int32_t last = static_cast<int32_t>(buffer_lines(b));
        bool readonly = param_value(P_READONLY) || (b->flags & BUF_READONLY);
        gs_format(&w->message, u"%s%s%sline %ld of %ld (%ld%%)", readonly ? u"[Read only] " : empty_text,
                  (b->flags & BUF_NOEDIT) ? u"[Not editable] " : empty_text,
                  (b->flags & BUF_MODIFIED) ? u"[Modified] " : empty_text, line, last,
                  last > 0 ? static_cast<int32_t>(static_cast<int64_t>(line) * 100 / last) : 0);
    }
    show_status_row(w);
}

void show_moved_view_info(Window *w) {
    if (w == kept_message && w->message.length)
        show_status_row(w);
    else
        show_file_info(w);
}

// Goes straight to the driver, so it acts even while MS_UPDATE is clear and leaves both pictures
// of the screen as they were.
void status_cursor(Window *w, bool clear) {
    ScreenDriver *d = w->driver;
    if (clear) d->clear_to_eol(d, w->last_row, 0);
    d->move_cursor(d, w->last_row, 0);
    d->flush(d);
}
