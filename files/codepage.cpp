// The change check of "codepage": only a code page the system can convert
// with may govern multibyte files.
#include "console/platform.h"
#include "display/message.h"
#include "files/textfile.h"
#include "text/model.h"

bool check_codepage(Window *window, intptr_t value, bool report) {
    bool fits = value >= INT32_MIN && value <= INT32_MAX;
    if (fits && platform_valid_codepage(static_cast<int32_t>(value))) return true;
    if (report) show_error(window ? window : current_window, u"Invalid code page (%d)", static_cast<int>(value));
    return false;
}
