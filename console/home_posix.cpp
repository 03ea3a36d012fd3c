// The home directory is HOME; without it, files go in the current directory.
// A private file the home directory cannot take goes to TMPDIR, else /tmp.
#include "console/platform.h"
#include "console/process_platform.h"
#include "text/growstring.h"
#include "text/model.h"

namespace {

constexpr size_t HOME_SIZE = 4096;

} // namespace

bool home_directory(GrowString *dir) {
    char16_t home[HOME_SIZE];
    size_t length = platform_getenv(u"HOME", home, HOME_SIZE);
    if (length == 0) return true;
    if (!gs_format(dir, u"%s", home)) return false;
    return home[length - 1] == u'/' || gs_putc(dir, u'/');
}

const char16_t *last_component(const char16_t *path) {
    const char16_t *slash = wstr_rchr(path, u'/');
    return slash ? slash + 1 : path;
}

bool fallback_directory(GrowString *dir) {
    char16_t temp[HOME_SIZE];
    size_t length = platform_getenv(u"TMPDIR", temp, HOME_SIZE);
    if (length == 0) return gs_format(dir, u"/tmp/");
    if (!gs_format(dir, u"%s", temp)) return false;
    return temp[length - 1] == u'/' || gs_putc(dir, u'/');
}
