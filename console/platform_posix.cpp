// The system services of console/platform.h on POSIX.  Texts cross into the
// system in the locale's encoding, losslessly (console/locale.h).
#include "console/platform.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <string>
#include <unistd.h>

#include "console/locale.h"
#include "console/posix.h"

const char *posix_argv0 = nullptr;

namespace {

// Despite its name this makes a copy, up to the terminator; text must not be null.
std::u16string view(const char16_t *text) {
    size_t n = 0;
    while (text[n]) n++;
    return std::u16string(text, n);
}

// Refuses rather than truncates: four units need a size of at least 5, for the terminator. On
// refusal buf is left untouched, and an empty value also answers 0.
size_t copy_out(const std::u16string &value, char16_t *buf, size_t size) {
    if (size == 0 || value.size() >= size) return 0;
    value.copy(buf, value.size());
    buf[value.size()] = 0;
    return value.size();
}

bool real_path(const std::string &name, std::string *out) {
    char resolved[PATH_MAX];
    if (!realpath(name.c_str(), resolved)) return false;
    *out = resolved;
    return true;
}

// Where the program was started from when /proc is not there: argv[0] as a
// path, or the first directory of PATH that holds it.
bool path_from_argv0(std::string *out) {
    if (!posix_argv0 || !*posix_argv0) return false;
    std::string name = posix_argv0;
    // A name with a slash is a path already, relative to the current directory, and is not looked
    // up in PATH.
    if (name.find('/') != std::string::npos) return real_path(name, out);
    const char *path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty entry in PATH means the current directory, so ":/bin" tries "./name" first.
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0 && real_path(candidate, out)) return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

void write_all(int fd, const std::string &bytes) {
    size_t done = 0;
    // write may take part of the bytes, so the loop goes on from where it stopped. An interrupted
    // call is repeated; another failure silently drops the rest.
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

} // namespace

size_t platform_getenv(const char16_t *name, char16_t *buf, size_t size) {
    const char *value = getenv(from_utf16(view(name)).c_str());
    if (!value) return 0;
    return copy_out(to_utf16(value), buf, size);
}

size_t platform_program_path(char16_t *buf, size_t size) {
    char link[PATH_MAX];
    // readlink adds no terminator, which is why the path is assigned by its length n below.
    ssize_t n = readlink("/proc/self/exe", link, sizeof link - 1);
    std::string path;
    if (n > 0) {
        path.assign(link, static_cast<size_t>(n));
    } else if (!path_from_argv0(&path)) {
        return 0;
    }
    return copy_out(to_utf16(path), buf, size);
}

int32_t platform_console_codepage() { return codepage_of_charset(nl_langinfo(CODESET)); }

bool platform_valid_codepage(int32_t codepage) { return codepage_supported(codepage); }

void platform_sleep(int32_t milliseconds) {
    if (milliseconds <= 0) return;
    // 1500 ms becomes 1 s and 500000000 ns. A signal cuts the sleep short, and the loop then waits
    // out the time left instead of starting over.
    struct timespec wait = {milliseconds / 1000, (milliseconds % 1000) * 1000000L}, left;
    while (nanosleep(&wait, &left) < 0 && errno == EINTR) wait = left;
}

void platform_exit(int status) {
    fflush(nullptr);
    exit(status);
}

// ComSpec, when it is set, wins as it does on Windows; SHELL is the usual
// name here.
const char16_t *const platform_shell_variables[] = {u"ComSpec", u"SHELL", nullptr};

// Goes straight to descriptor 2 in the locale's encoding, without passing through stdio's buffers.
void platform_write_error(const char16_t *text) { write_all(2, from_utf16(view(text))); }
