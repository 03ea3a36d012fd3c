// Causes of file failures on POSIX: errno, told by strerror in the
// locale's language.
#include <cerrno>
#include <cstring>
#include <string>

#include "console/locale.h"
#include "files/fileerror.h"

namespace {

int noted = 0;
std::u16string reason;

} // namespace

void file_error_clear() { noted = 0; }

void file_error_note() {
    if (noted == 0) noted = errno != 0 ? errno : EIO;
}

const char16_t *file_error_reason() {
    if (noted == 0) return nullptr;
    reason = to_utf16(std::strerror(noted));
    return reason.c_str();
}
