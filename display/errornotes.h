// Errors held back while a command file or the start-up settings run, and
// shown after them as one message: the first error after the place it came
// from, and how many more there were.
#pragma once

#include <cstdint>

#include "text/growstring.h"

struct Window;

struct ErrorNotes {
    GrowString place; // where what runs now comes from ("cmds" line 3)
    GrowString first; // the first error after its place, then the message
    int32_t count;
    ErrorNotes *outer;
};

// From here on every error, shown or kept silent by its report flag, is
// noted in notes instead of reaching the screen.
void hold_errors(ErrorNotes *notes);
// Stops holding.  True when there were errors for the caller to show: the
// message is then gs_text(&notes->first).  A command file read by another
// hands its errors on to the outer one instead, and answers false.
bool stop_holding_errors(ErrorNotes *notes);
void free_error_notes(ErrorNotes *notes);
bool errors_held();
// Names the place of what runs next, for the errors held.
void error_place_list(const char16_t *format, const FormatArg *args, uint32_t count);
template <typename... Args> void error_place(FormatText<std::type_identity_t<Args>...> format, Args... args) {
    const FormatList<Args...> list(args...);
    error_place_list(format.text, list.items, list.count);
}
void hold_error_list(const char16_t *format, const FormatArg *args, uint32_t count);

// An error whose report flag may keep it off the screen: shown when report
// is set, otherwise noted for the command file or start-up that holds
// errors, else dropped.
void report_error_list(bool report, Window *window, const char16_t *format, const FormatArg *args, uint32_t count);
template <typename... Args>
void report_error(bool report, Window *window, FormatText<std::type_identity_t<Args>...> format, Args... args) {
    const FormatList<Args...> list(args...);
    report_error_list(report, window, format.text, list.items, list.count);
}
// The same for a failure told without the alert.
void report_message_list(bool report, Window *window, const char16_t *format, const FormatArg *args, uint32_t count);
template <typename... Args>
void report_message(bool report, Window *window, FormatText<std::type_identity_t<Args>...> format, Args... args) {
    const FormatList<Args...> list(args...);
    report_message_list(report, window, format.text, list.items, list.count);
}
// Nothing held (a test's fresh start).
void reset_error_notes();
