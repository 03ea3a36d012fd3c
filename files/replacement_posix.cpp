// Replacing a file whole on POSIX.  A file another user owns, one with a
// second name, a symbolic link or a file with extended attributes (access
// lists, capabilities, security labels) would not be the same file after a
// rename: those are written in place.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include "console/locale.h"
#include "files/fileerror.h"
#include "files/replacement.h"
#include "files/textfile.h"
#include "text/model.h"

namespace {

constexpr uint32_t CANDIDATES = 100;

std::string native_name(const char16_t *path) { return from_utf16(std::u16string_view(path, wstr_len(path))); }

bool has_attributes(const std::string &name) {
#ifdef __linux__
    return listxattr(name.c_str(), nullptr, 0) > 0;
#else
    (void)name;
    return false;
#endif
}

mode_t new_file_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The group and then the permission bits of the old file; the group first,
// since changing it may clear the set-group-ID bit.
bool take_over(int fd, const struct stat *old) {
    struct stat now;
    if (fstat(fd, &now) != 0) return false;
    if (now.st_gid != old->st_gid && fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0) return false;
    return fchmod(fd, old->st_mode & 07777) == 0;
}

// What keeps a new file from this folder but not a write in place.
bool refused_here() { return errno == EACCES || errno == EPERM || errno == ENAMETOOLONG; }

int create_exclusive(const char16_t *path, char16_t **temp, bool *refused) {
    size_t folder = path_folder_length(path);
    for (uint32_t n = 1; n <= CANDIDATES; n++) {
        char16_t *name = beside_name(path, folder, n);
        if (!name) return -1;
        int fd = open(native_name(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            *temp = name;
            return fd;
        }
        bool taken = errno == EEXIST;
        if (!taken) {
            file_error_note();
            *refused = refused_here();
        }
        free_mem(name);
        if (!taken) return -1;
    }
    *refused = true;
    return -1;
}

// The new name is on the disk with the folder that holds it.  The rename is
// done whatever this says: some file systems cannot sync a folder.
void sync_folder(const char16_t *path) {
    size_t length = path_folder_length(path);
    std::string folder = length ? from_utf16(std::u16string_view(path, length)) : std::string(".");
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

} // namespace

size_t path_folder_length(const char16_t *path) {
    const char16_t *slash = wstr_rchr(path, u'/');
    return slash ? static_cast<size_t>(slash - path) + 1 : 0;
}

bool file_replaceable(const char16_t *path) {
    std::string name = native_name(path);
    struct stat st;
    if (lstat(name.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == geteuid() && file_writable(path) &&
           !has_attributes(name);
}

FILE *file_create_beside(const char16_t *path, char16_t **temp, bool *refused) {
    bool unused;
    if (!refused) refused = &unused;
    *refused = false;
    struct stat old;
    bool exists = stat(native_name(path).c_str(), &old) == 0;
    *temp = nullptr;
    int fd = create_exclusive(path, temp, refused);
    if (fd < 0) return nullptr;
    bool ok = exists ? take_over(fd, &old) : fchmod(fd, new_file_mode()) == 0;
    FILE *stream = ok ? fdopen(fd, "wb") : nullptr;
    if (!stream) {
        file_error_note();
        *refused = refused_here();
        close(fd);
        file_delete(*temp);
        free_mem(*temp);
        *temp = nullptr;
    }
    return stream;
}

bool file_sync(FILE *stream) {
    struct stat st;
    bool on_disk = fstat(fileno(stream), &st) != 0 || S_ISREG(st.st_mode) || S_ISBLK(st.st_mode);
    if (std::fflush(stream) == 0 && (!on_disk || fsync(fileno(stream)) == 0)) return true;
    file_error_note();
    return false;
}

bool file_rename_over(const char16_t *temp, const char16_t *path) {
    if (rename(native_name(temp).c_str(), native_name(path).c_str()) != 0) {
        file_error_note();
        return false;
    }
    sync_folder(path);
    return true;
}

// Linux renames without replacing where the file system can; elsewhere, and
// on a file system that cannot (NFS), a second name made exclusively and the
// first one removed do the same.
bool file_rename_new(const char16_t *temp, const char16_t *path, bool *taken) {
    std::string from = native_name(temp), to = native_name(path);
    *taken = false;
    int done = -1;
#ifdef RENAME_NOREPLACE
    done = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (done != 0 && errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        *taken = errno == EEXIST;
        if (!*taken) file_error_note();
        return false;
    }
#endif
    if (done != 0) {
        if (link(from.c_str(), to.c_str()) != 0) {
            *taken = errno == EEXIST;
            if (!*taken) file_error_note();
            return false;
        }
        unlink(from.c_str());
    }
    sync_folder(path);
    return true;
}
