// The home directory is HOMEDRIVE followed by HOMEPATH; without either, files
// go in the current directory; a private file the home directory cannot take
// goes to TEMP.
#include "console/platform.h"
#include "console/process_platform.h"
#include "text/growstring.h"
#include "text/model.h"

namespace {

constexpr size_t HOME_PART_SIZE = 257; // 256 characters and the terminator

bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

} // namespace

bool home_directory(GrowString *dir) {
    char16_t drive[HOME_PART_SIZE], path[HOME_PART_SIZE];
    if (platform_getenv(u"HOMEDRIVE", drive, HOME_PART_SIZE) == 0) return true;
    size_t length = platform_getenv(u"HOMEPATH", path, HOME_PART_SIZE);
    if (length == 0) return true;
    for (char16_t *p = path; *p; p++)
        if (*p == u'/') *p = u'\\';
    if (!gs_format(dir, u"%s%s", drive, path)) return false;
    return is_separator(path[length - 1]) || gs_putc(dir, u'\\');
}

bool fallback_directory(GrowString *dir) {
    char16_t temp[HOME_PART_SIZE];
    size_t length = platform_getenv(u"TEMP", temp, HOME_PART_SIZE);
    if (length == 0) return false;
    if (!gs_format(dir, u"%s", temp)) return false;
    return is_separator(temp[length - 1]) || gs_putc(dir, u'\\');
}

// Either slash separates directories on Windows: a file edited as
// 'notes/today.txt' must not name a subdirectory of the home directory.
const char16_t *last_component(const char16_t *path) {
    const char16_t *last = nullptr;
    for (const char16_t *p = path; *p; p++)
        if (is_separator(*p)) last = p;
    if (last) return last + 1;
    const char16_t *colon = wstr_chr(path, u':');
    return colon ? colon + 1 : path;
}
