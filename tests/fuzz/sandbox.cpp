// The editor under a fuzzer types whatever it is given: ":w /anything",
// ":!anything", ":q".  The calls that could reach outside are wrapped at
// link time (-Wl,--wrap=...): while the editor runs, a write lands only in
// the private folder (or is libFuzzer's own, saving an input that faulted),
// a child process never starts, and the end of the editor jumps back to
// the target.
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
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/fuzz/sha1.h"

namespace {

bool running = false;
bool writes_allowed = true;
jmp_buf editor_ended;
std::string folder;
// Where libFuzzer saves an input that faulted: the prefix of its names, or
// the one name -exact_artifact_path gives (kept as its SHA-1, see below).
std::string artifacts;
char exact_artifact[SHA1_HEX_SIZE];
// The input at work, which is what libFuzzer saves.
const uint8_t *input_data = nullptr;
size_t input_size = 0;

// A path the editor may change: a plain relative one (the current
// directory is the folder, which the editor cannot leave), or one inside
// the folder; never one that climbs out with "..".
bool may_change(const char *path) {
    if (!running) return true;
    if (!path || std::strstr(path, "..") || !writes_allowed) return false;
    if (path[0] != '/') return true;
    return std::strncmp(path, folder.c_str(), folder.size()) == 0 && path[folder.size()] == '/';
}

bool changes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0; }

bool mode_changes(const char *mode) { return mode && std::strpbrk(mode, "wa+") != nullptr; }

int refuse() {
    errno = EACCES;
    return -1;
}

// The names libFuzzer saves an input under when it faults mid-run (a
// crash, a sanitizer's report, a time-out, too much memory): the prefix,
// the kind of fault and the SHA-1 of the input, or the exact name given.
// The editor may be typed any name, the prefix too (the fuzzer learns it
// from comparisons like these and types it back), but never one that holds
// the SHA-1 of the very input typing it.  The exact name is a fixed one:
// it is compared by its SHA-1, so that no comparison teaches it to the
// fuzzer, which would have to guess it whole.  libFuzzer
// saves through fopen alone, so no other call is let through, and it may
// save from a signal handler, so nothing here allocates.
const char *const FAULT_KINDS[] = {"crash-", "leak-", "timeout-", "oom-", "slow-unit-"};

bool fuzzer_saves(const char *path) {
    if (!path) return false;
    char hash[SHA1_HEX_SIZE];
    if (exact_artifact[0]) {
        sha1_hex(reinterpret_cast<const uint8_t *>(path), std::strlen(path), hash);
        return std::strcmp(hash, exact_artifact) == 0;
    }
    if (artifacts.empty() || std::strncmp(path, artifacts.c_str(), artifacts.size()) != 0) return false;
    const char *kind = path + artifacts.size();
    sha1_hex(input_data, input_size, hash);
    for (const char *k : FAULT_KINDS) {
        size_t n = std::strlen(k);
        if (std::strncmp(kind, k, n) == 0 && std::strcmp(kind + n, hash) == 0) return true;
    }
    return false;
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
    if (mode_changes(mode) && !may_change(path) && !fuzzer_saves(path)) return errno = EACCES, nullptr;
    return __real_fopen(path, mode);
}
FILE *__wrap_fopen64(const char *path, const char *mode) {
    if (mode_changes(mode) && !may_change(path) && !fuzzer_saves(path)) return errno = EACCES, nullptr;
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

// Each input, noted for fuzzer_saves on its way to the target.
int __real_LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
int __wrap_LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    sandbox_input(data, size);
    return __real_LLVMFuzzerTestOneInput(data, size);
}
}

namespace {

// The options of libFuzzer that name files.
const char *const PATH_OPTIONS[] = {
    "-artifact_prefix=", "-exact_artifact_path=", "-dict=",           "-features_dir=", "-merge_control_file=",
    "-stop_file=",       "-mutation_graph_file=", "-data_flow_trace="};

std::string absolute(const std::string &here, const std::string &path) {
    return path.empty() || path[0] == '/' ? path : here + "/" + path;
}

bool starts(const std::string &text, const char *start) { return text.compare(0, std::strlen(start), start) == 0; }

} // namespace

// The fuzzer hands its options to the target first, and takes them back
// with every relative path made absolute: from the first input on, the
// current directory is the private folder, and libFuzzer would read seeds
// and save what it finds there.  Without a prefix, what it finds goes where
// it was started.  The program's own name must stay as it was (libFuzzer
// checks); the processes that start helpers run no input, so they stay
// where they were started.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    static std::vector<std::string> options;
    static std::vector<char *> pointers;
    char buffer[4096];
    const std::string here = getcwd(buffer, sizeof buffer) ? buffer : ".";
    options.clear();
    artifacts = here + "/";
    exact_artifact[0] = '\0';
    bool prefixed = false;
    for (int i = 0; i < *argc; i++) {
        std::string option = (*argv)[i];
        if (i > 0 && !starts(option, "-")) option = absolute(here, option);
        for (const char *name : PATH_OPTIONS)
            if (starts(option, name)) option = name + absolute(here, option.substr(std::strlen(name)));
        const std::string value = option.substr(option.find('=') + 1);
        if (starts(option, "-artifact_prefix=") && !value.empty()) artifacts = value, prefixed = true;
        if (starts(option, "-exact_artifact_path=") && !value.empty())
            sha1_hex(reinterpret_cast<const uint8_t *>(value.data()), value.size(), exact_artifact);
        options.push_back(option);
    }
    if (!prefixed) options.push_back("-artifact_prefix=" + artifacts);
    pointers.clear();
    for (std::string &option : options) pointers.push_back(option.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(options.size());
    *argv = pointers.data();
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

void sandbox_input(const uint8_t *data, size_t size) {
    input_data = data;
    input_size = size;
}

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
