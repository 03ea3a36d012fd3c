// The change check of "codepage": only a code page the system can convert
// with may govern multibyte files.  Beside it, the test of whether a text
// can be written in a code page, which is the same on every platform.
#include "files/codepage.h"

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

bool codepage_encodable(int32_t codepage, const char16_t *text, size_t count) {
    unsigned char scratch[1024];
    size_t done = 0;
    while (done < count) {
        CodecResult r = codepage_encode(codepage, text + done, count - done, true, scratch, sizeof scratch);
        if (!r.exact) return false;
        if (r.read == 0) return false; // no progress: the converter cannot serve the page
        done += r.read;
    }
    return true;
}
