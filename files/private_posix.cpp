// Mode 0600 before the first byte is written, whatever the umask allows.
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "console/locale.h"
#include "files/private.h"
#include "text/model.h"

bool file_prepare_private(const char16_t *path) {
    std::string name = from_utf16(std::u16string_view(path, wstr_len(path)));
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    // A file left by an older run may have had wider permissions.
    bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    return close(fd) == 0 && ok;
}
