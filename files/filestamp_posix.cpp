// File stamps on POSIX: a file is its device and inode number, so that two
// names of one file (a path through "." or "..", a second link) are one.
#include <string>
#include <sys/stat.h>

#include "console/locale.h"
#include "files/filestamp.h"

namespace {

std::string native_name(const char16_t *path) { return from_utf16(std::u16string_view(path, wstr_len(path))); }

} // namespace

FileStamp file_stamp(const char16_t *path) {
    FileStamp stamp = {};
    stamp.known = true;
    struct stat st;
    if (stat(native_name(path).c_str(), &st) != 0) return stamp;
    stamp.present = true;
    stamp.regular = S_ISREG(st.st_mode);
    stamp.volume = static_cast<uint64_t>(st.st_dev);
    stamp.index = static_cast<uint64_t>(st.st_ino);
    stamp.size = static_cast<int64_t>(st.st_size);
    stamp.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

bool file_same(const char16_t *a, const char16_t *b) {
    if (wstr_cmp(a, b) == 0) return true;
    FileStamp sa = file_stamp(a), sb = file_stamp(b);
    return sa.present && sb.present && sa.volume == sb.volume && sa.index == sb.index;
}
