// Private files on POSIX: mode 0600 from the first moment, whatever the
// umask allows, and never through a symbolic link.
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "console/locale.h"
#include "files/fileerror.h"
#include "files/private.h"
#include "text/model.h"

namespace {

std::string native_name(const char16_t *path) { return from_utf16(std::u16string_view(path, wstr_len(path))); }

} // namespace

FILE *file_create_private(const char16_t *path, bool *taken) {
    std::string name = native_name(path);
    *taken = false;
    int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        *taken = errno == EEXIST;
        if (!*taken) file_error_note();
        return nullptr;
    }
    // The umask may have taken the owner's own bits away.
    FILE *stream = fchmod(fd, S_IRUSR | S_IWUSR) == 0 ? fdopen(fd, "w+b") : nullptr;
    if (!stream) {
        file_error_note();
        close(fd);
        unlink(name.c_str());
    }
    return stream;
}

bool file_identity(const char16_t *path, FileIdentity *id) {
    struct stat st;
    if (lstat(native_name(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    id->device = static_cast<uint64_t>(st.st_dev);
    id->number = static_cast<uint64_t>(st.st_ino);
    id->size = static_cast<uint64_t>(st.st_size);
    id->modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool file_holds(const char16_t *path, const FileIdentity &id) {
    FileIdentity now;
    return file_identity(path, &now) && now.device == id.device && now.number == id.number && now.size == id.size &&
           now.modified == id.modified;
}
