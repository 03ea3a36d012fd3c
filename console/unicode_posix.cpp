// Character widths on a terminal: the C library's wcwidth, asked under a
// UTF-8 character type whatever the locale, since the editor's characters
// are Unicode.  A character the terminal's encoding cannot show is given no
// width, so that it appears in its hexadecimal form.
#include "console/unicode.h"

#include <clocale>
#include <cwchar>
#include <locale.h>
#include <string>

#include "console/locale.h"

namespace {

locale_t utf8_ctype = static_cast<locale_t>(0);
bool own_encoding_is_utf8 = true;

bool is_utf8_locale(locale_t l) {
    locale_t old = uselocale(l);
    bool utf8 = MB_CUR_MAX >= 4 && locale_is_utf8();
    uselocale(old);
    return utf8;
}

} // namespace

void ProbeBufferInit() {
    own_encoding_is_utf8 = locale_is_utf8();
    if (utf8_ctype != static_cast<locale_t>(0)) return;
    for (const char *name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
        locale_t l = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
        if (l == static_cast<locale_t>(0)) continue;
        if (is_utf8_locale(l)) {
            utf8_ctype = l;
            return;
        }
        freelocale(l);
    }
}

int ProbeWidth(char16_t c) {
    if (c >= 0xD800 && c < 0xE000) return 0; // half of a pair: shown as its code
    if (!own_encoding_is_utf8) {
        std::string bytes;
        if (!from_utf16_exact(std::u16string_view(&c, 1), &bytes)) return 0;
    }
    locale_t old = static_cast<locale_t>(0);
    if (utf8_ctype != static_cast<locale_t>(0)) old = uselocale(utf8_ctype);
    int width = wcwidth(static_cast<wchar_t>(c));
    if (old != static_cast<locale_t>(0)) uselocale(old);
    return width > 0 ? width : 0;
}
