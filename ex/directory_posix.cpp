// The current directory on POSIX: names cross in the locale's encoding.
#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

#include "console/locale.h"
#include "ex/parse.h"
#include "text/model.h"

namespace {

// Sets and reads the working directory of the process. The last failure's text is kept here, so
// the pointer change_directory returns stays valid until the next failure.
std::u16string reason;

} // namespace

const char16_t *change_directory(const char16_t *path) {
    std::string name = from_utf16(std::u16string_view(path, wstr_len(path)));
    if (chdir(name.c_str()) == 0) return nullptr;
    reason = to_utf16(std::strerror(errno));
    return reason.c_str();
}

size_t current_directory(char16_t *buf, size_t size) {
    std::string name(4096, '\0');
    if (!getcwd(name.data(), name.size())) return 0;
    name.resize(std::strlen(name.c_str()));
    std::u16string dir = to_utf16(name);
    // The terminator needs room too: a name of 10 units takes a size of at least 11.
    if (size == 0 || dir.size() >= size) return 0;
    dir.copy(buf, dir.size());
    buf[dir.size()] = 0;
    return dir.size();
}
