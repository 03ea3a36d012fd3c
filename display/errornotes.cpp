// Errors of a command file or of the start-up settings, held until they end.
// The screen is not up yet while the settings run, and a file's later
// messages would cover its earlier ones: one message at the end, naming
// where its first error came from, is what the user gets to read.
#include "display/errornotes.h"

#include "display/message.h"

namespace {

ErrorNotes *held = nullptr;

void note(ErrorNotes *n, const char16_t *text) {
    if (n->count++ > 0) return;
    gs_clear(&n->first);
    if (n->place.length)
        gs_format(&n->first, u"%s: %s", gs_text(&n->place), text);
    else
        gs_format(&n->first, u"%s", text);
}

} // namespace

void reset_error_notes() { held = nullptr; }

bool errors_held() { return held != nullptr; }

void hold_errors(ErrorNotes *notes) {
    *notes = ErrorNotes{};
    notes->outer = held;
    held = notes;
}

bool stop_holding_errors(ErrorNotes *notes) {
    if (held == notes) held = notes->outer;
    if (notes->count == 0) return false;
    if (ErrorNotes *outer = notes->outer) {
        // Where it went wrong inside is worth more than which line of the
        // outer file read it.
        if (outer->count == 0) {
            gs_clear(&outer->first);
            gs_format(&outer->first, u"%s", gs_text(&notes->first));
        }
        outer->count += notes->count;
        return false;
    }
    if (notes->count > 1) gs_format(&notes->first, u" (and %ld more)", notes->count - 1);
    return true;
}

void free_error_notes(ErrorNotes *notes) {
    gs_free(&notes->place);
    gs_free(&notes->first);
}

void error_place_list(const char16_t *format, const FormatArg *args, uint32_t count) {
    if (!held) return;
    gs_clear(&held->place);
    gs_format_list(&held->place, format, args, count);
}

void hold_error_list(const char16_t *format, const FormatArg *args, uint32_t count) {
    if (!held) return;
    GrowString text = {};
    gs_format_list(&text, format, args, count);
    note(held, gs_text(&text));
    gs_free(&text);
}

void report_error_list(bool report, Window *window, const char16_t *format, const FormatArg *args, uint32_t count) {
    if (report)
        show_error_list(window, format, args, count);
    else
        hold_error_list(format, args, count);
}

void report_message_list(bool report, Window *window, const char16_t *format, const FormatArg *args, uint32_t count) {
    if (report)
        show_message_list(window, format, args, count);
    else
        hold_error_list(format, args, count);
}
