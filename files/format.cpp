// The line-ending formats, the code-type names, the selection that reads,
// writes and their reports go by, and the checks of the two parameters.
#include "files/format.h"

#include "display/errornotes.h"
#include "display/message.h"
#include "files/form.h"
#include "text/model.h"

const TextFormat text_formats[FORMAT_COUNT] = {
    {0, -1, -1, 0},  // cstring
    {13, -1, -1, 0}, // macintosh
    {13, 10, 26, 1}, // dos
    {30, -1, -1, 0}, // qnx
    {13, 10, -1, 1}, // tos
    {10, -1, -1, 0}, // unix
};

const char16_t *const format_names[FORMAT_COUNT + 1] = {u"cstring", u"macintosh", u"dos", u"qnx",
                                                        u"tos",     u"unix",      nullptr};
const char16_t *const codetype_names[4] = {u"multibyte", u"unicode", u"binary", nullptr};

TextFormat current_format = {-1, -1, -1, 0};
const char16_t *current_format_name = u"INTERNAL ERROR";
int32_t current_codetype = -1;
const char16_t *current_codetype_name = u"INTERNAL ERROR";

bool format_select(int32_t index) {
    if (index < 0 || index >= FORMAT_COUNT) return false;
    current_format = text_formats[index];
    current_format_name = format_names[index];
    return true;
}

bool codetype_select(int32_t codetype) {
    if (codetype < CODE_MULTIBYTE || codetype > CODE_BINARY) return false;
    current_codetype = codetype;
    current_codetype_name = codetype_names[codetype];
    return true;
}

namespace {

// A value far outside int32_t cannot name a row either; keep it out of the
// narrowing below.
int32_t narrow(intptr_t value) {
    if (value < INT32_MIN || value > INT32_MAX) return -1;
    return static_cast<int32_t>(value);
}

} // namespace

bool check_format(Window *window, intptr_t value, bool report) {
    if (format_select(narrow(value))) {
        if (window && window->buffer) buffer_set_format(window->buffer, narrow(value));
        return true;
    }
    report_error(report, window ? window : current_window, u"Invalid text file format (%d)", static_cast<int>(value));
    return false;
}

bool check_codetype(Window *window, intptr_t value, bool report) {
    if (codetype_select(narrow(value))) {
        if (window && window->buffer) buffer_set_codetype(window->buffer, narrow(value));
        return true;
    }
    report_error(report, window ? window : current_window, u"Invalid text code type (%d)", static_cast<int>(value));
    return false;
}
