// The editor under a fuzzer types whatever it is given: ":w /anything",
// ":!anything", ":q".  The calls that could reach outside are wrapped at
// link time (-Wl,--wrap=...): while the editor runs, a write lands only in
// the private folder, a child process never starts, and the end of the
// editor jumps back to the target.
#include "tests/fuzz/sandbox.h"

#include <cerrno>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

namespace {

bool running = false;
bool writes_allowed = true;
jmp_buf editor_ended;
std::string folder;
std::string artifacts; // where the fuzzer saves an input that faulted, which may happen mid-run

// A path the editor may change: a plain relative one (the current
// directory is the folder, which the editor cannot leave), or one inside
// the folder; never one that climbs out with "..".
bool may_change(const char *path) {
    if (!running) return true;
    if (!path || std::strstr(path, "..")) return false;
    if (!artifacts.empty() && std::strncmp(path, artifacts.c_str(), artifacts.size()) == 0) return true;
    if (!writes_allowed) return false;
    if (path[0] != '/') return true;
    return std::strncmp(path, folder.c_str(), folder.size()) == 0 && path[folder.size()] == '/';
}

bool changes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0; }

bool mode_changes(const char *mode) { return mode && std::strpbrk(mode, "wa+") != nullptr; }

int refuse() {
    errno = EACCES;
    return -1;
}

} // namespace

extern "C" {
int __real_open(const char *path, int flags, ...);
int __real_open64(const char *path, int flags, ...);
int __real_openat(int dir, const char *path, int flags, ...);
FILE *__real_fopen(const char *path, const char *mode);
FILE *__real_fopen64(const char *path, const char *mode);
int __real_rename(const char *from, const char *to);
int __real_renameat(int fromdir, const char *from, int todir, const char *to);
int __real_renameat2(int fromdir, const char *from, int todir, const char *to, unsigned flags);
int __real_unlink(const char *path);
int __real_unlinkat(int dir, const char *path, int flags);
int __real_mkdir(const char *path, mode_t mode);
int __real_rmdir(const char *path);
int __real_link(const char *from, const char *to);
int __real_symlink(const char *target, const char *path);
int __real_truncate(const char *path, off_t length);
int __real_chdir(const char *path);
int __real_chmod(const char *path, mode_t mode);

int __wrap_open(const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
    if (changes(flags) && !may_change(path)) return refuse();
    return __real_open(path, flags, mode);
}
int __wrap_open64(const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
    if (changes(flags) && !may_change(path)) return refuse();
    return __real_open64(path, flags, mode);
}
int __wrap_openat(int dir, const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
    if (changes(flags) && (running && (dir != AT_FDCWD || !may_change(path)))) return refuse();
    return __real_openat(dir, path, flags, mode);
}
FILE *__wrap_fopen(const char *path, const char *mode) {
    if (mode_changes(mode) && !may_change(path)) return errno = EACCES, nullptr;
    return __real_fopen(path, mode);
}
FILE *__wrap_fopen64(const char *path, const char *mode) {
    if (mode_changes(mode) && !may_change(path)) return errno = EACCES, nullptr;
    return __real_fopen64(path, mode);
}
int __wrap_rename(const char *from, const char *to) {
    return may_change(from) && may_change(to) ? __real_rename(from, to) : refuse();
}
int __wrap_renameat(int fromdir, const char *from, int todir, const char *to) {
    if (running && (fromdir != AT_FDCWD || todir != AT_FDCWD)) return refuse();
    return may_change(from) && may_change(to) ? __real_renameat(fromdir, from, todir, to) : refuse();
}
int __wrap_renameat2(int fromdir, const char *from, int todir, const char *to, unsigned flags) {
    if (running && (fromdir != AT_FDCWD || todir != AT_FDCWD)) return refuse();
    return may_change(from) && may_change(to) ? __real_renameat2(fromdir, from, todir, to, flags) : refuse();
}
int __wrap_unlink(const char *path) { return may_change(path) ? __real_unlink(path) : refuse(); }
int __wrap_unlinkat(int dir, const char *path, int flags) {
    return !running || (dir == AT_FDCWD && may_change(path)) ? __real_unlinkat(dir, path, flags) : refuse();
}
int __wrap_mkdir(const char *path, mode_t mode) { return may_change(path) ? __real_mkdir(path, mode) : refuse(); }
int __wrap_rmdir(const char *path) { return may_change(path) ? __real_rmdir(path) : refuse(); }
int __wrap_link(const char *from, const char *to) {
    return may_change(from) && may_change(to) ? __real_link(from, to) : refuse();
}
// A link could lead a later write out of the folder.
int __wrap_symlink(const char *target, const char *path) { return running ? refuse() : __real_symlink(target, path); }
int __wrap_truncate(const char *path, off_t length) {
    return may_change(path) ? __real_truncate(path, length) : refuse();
}
int __wrap_chdir(const char *path) { return running ? refuse() : __real_chdir(path); }
int __wrap_chmod(const char *path, mode_t mode) { return may_change(path) ? __real_chmod(path, mode) : refuse(); }

// No shell, no filter: the command is not found.
int __wrap_posix_spawn(pid_t *, const char *, const posix_spawn_file_actions_t *, const posix_spawnattr_t *,
                       char *const[], char *const[]) {
    return ENOENT;
}
int __wrap_posix_spawnp(pid_t *, const char *, const posix_spawn_file_actions_t *, const posix_spawnattr_t *,
                        char *const[], char *const[]) {
    return ENOENT;
}

// The editor's own end, whatever its status, is no fault: the target takes
// it back and starts a fresh editor for the next input.  platform_exit is a
// C++ function, so its wrapped name is the mangled one.
[[noreturn]] void __wrap__Z13platform_exiti(int) {
    if (running) longjmp(editor_ended, 1);
    std::fflush(nullptr);
    std::_Exit(0);
}
}

// The fuzzer hands its options to the target first.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    const char option[] = "-artifact_prefix=";
    for (int i = 1; i < *argc; i++)
        if (std::strncmp((*argv)[i], option, sizeof option - 1) == 0) artifacts = (*argv)[i] + sizeof option - 1;
    if (!artifacts.empty() && artifacts[0] != '/') {
        char here[4096];
        if (getcwd(here, sizeof here)) artifacts = std::string(here) + "/" + artifacts;
    }
    return 0;
}

namespace {

void remove_folder() {
    if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
}

} // namespace

const std::string &sandbox_folder() {
    if (folder.empty()) {
        char name[] = "/tmp/qom-fuzz-XXXXXX";
        if (!mkdtemp(name)) std::abort();
        folder = name;
        std::atexit(remove_folder);
        if (__real_chdir(name) != 0) std::abort();
        setenv("HOME", name, 1);
        unsetenv("QOMINIT");
        unsetenv("ComSpec");
        setenv("SHELL", "/nonexistent/sh", 1);
    }
    return folder;
}

void sandbox_allow_writes(bool allowed) { writes_allowed = allowed; }

bool sandbox_run(void (*fn)(void *), void *arg) {
    sandbox_folder();
    if (setjmp(editor_ended)) {
        running = false;
        return false;
    }
    running = true;
    fn(arg);
    running = false;
    return true;
}

void sandbox_clear() {
    DIR *d = opendir(sandbox_folder().c_str());
    if (!d) return;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string path = folder + "/" + name;
        if (__real_unlink(path.c_str()) != 0) std::system(("rm -rf '" + path + "'").c_str());
    }
    closedir(d);
}
