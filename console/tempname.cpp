// Names for temporary and preserve files: the base's last component in the
// home directory, with a three-character suffix that makes it new.
#include "console/process.h"
#include "console/process_platform.h"
#include "files/textfile.h"
#include "text/growstring.h"
#include "text/model.h"

namespace {

constexpr int LAST_SUFFIX = 0xFFF;

// The counter in three hexadecimal digits, leading zeros shown as '$'.
bool append_suffix(GrowString *name, int counter) {
    static const char16_t digits[] = u"0123456789abcdef";
    char16_t suffix[4] = {};
    for (int i = 2; i >= 0; i--, counter >>= 4) suffix[i] = digits[counter & 0xF];
    for (int i = 0; i < 3 && suffix[i] == u'0'; i++) suffix[i] = u'$';
    return gs_putc(name, u'.') && gs_format(name, u"%s", suffix);
}

} // namespace

char16_t *temp_name(const char16_t *base) {
    GrowString name = {};
    if (!home_directory(&name) || !gs_format(&name, u"%s", last_component(base))) {
        gs_free(&name);
        return nullptr;
    }
    uint32_t stem = name.length;
    char16_t *result = nullptr;
    for (int counter = 0; counter <= LAST_SUFFIX; counter++) {
        name.length = stem;
        if (!append_suffix(&name, counter)) break;
        const char16_t *text = gs_text(&name);
        if (counter == LAST_SUFFIX || !file_exists(text)) {
            result = dup_string(text);
            break;
        }
    }
    gs_free(&name);
    return result;
}
