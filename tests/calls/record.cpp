// The wrapped calls: each passes through to the real one unless the test
// asked it to fail; while a record is kept it is noted first.
#include "tests/calls/record.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool recording = false;
std::vector<RecordedCall> calls;
struct Failing {
    std::string call, path;
    int error;
};
std::vector<Failing> failing;

std::string full(const char *path) {
    char resolved[PATH_MAX];
    if (path && realpath(path, resolved)) return resolved;
    // A name that is gone (or not yet there): its folder resolved, then it.
    std::string name = path ? path : "";
    size_t slash = name.rfind('/');
    std::string folder = slash == std::string::npos ? "." : name.substr(0, slash ? slash : 1);
    std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    return realpath(folder.c_str(), resolved) ? std::string(resolved) + "/" + last : name;
}

std::string of_descriptor(int fd) {
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// Notes the call; true when it is to fail (errno set).
bool noted(const char *call, const std::string &path) {
    if (!recording) return false;
    calls.push_back({call, path});
    for (const Failing &f : failing)
        if (f.call == call && f.path == path) {
            errno = f.error;
            return true;
        }
    return false;
}

} // namespace

void record_start() {
    calls.clear();
    failing.clear();
    recording = true;
}
void record_stop() { recording = false; }
const std::vector<RecordedCall> &recorded_calls() { return calls; }
void record_failing(const std::string &call, const std::string &path, int error) {
    failing.push_back({call, path, error});
}

extern "C" {
size_t __real_fwrite(const void *data, size_t size, size_t count, FILE *stream);
int __real_fsync(int fd);
int __real_fclose(FILE *stream);
int __real_rename(const char *from, const char *to);
int __real_renameat2(int fromdir, const char *from, int todir, const char *to, unsigned flags);
int __real_link(const char *from, const char *to);
int __real_unlink(const char *path);

size_t __wrap_fwrite(const void *data, size_t size, size_t count, FILE *stream) {
    if (recording && noted("write", of_descriptor(fileno(stream)))) return 0;
    return __real_fwrite(data, size, count, stream);
}
int __wrap_fsync(int fd) {
    if (recording && noted("fsync", of_descriptor(fd))) return -1;
    return __real_fsync(fd);
}
int __wrap_fclose(FILE *stream) {
    if (recording && noted("close", of_descriptor(fileno(stream)))) {
        int error = errno;
        __real_fclose(stream);
        errno = error;
        return EOF;
    }
    return __real_fclose(stream);
}
int __wrap_rename(const char *from, const char *to) {
    if (recording && noted("rename", full(to))) return -1;
    return __real_rename(from, to);
}
int __wrap_renameat2(int fromdir, const char *from, int todir, const char *to, unsigned flags) {
    if (recording && noted("rename", full(to))) return -1;
    return __real_renameat2(fromdir, from, todir, to, flags);
}
int __wrap_link(const char *from, const char *to) {
    if (recording && noted("link", full(to))) return -1;
    return __real_link(from, to);
}
int __wrap_unlink(const char *path) {
    if (recording && noted("unlink", full(path))) return -1;
    return __real_unlink(path);
}
}
