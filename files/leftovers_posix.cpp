// Leftovers on POSIX: a process is there while kill(pid, 0) finds it; on
// Linux its start, from /proc, tells a number used again from the writer.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "console/locale.h"
#include "files/leftovers.h"
#include "text/model.h"

namespace {

// A process that started this long after the file last changed cannot be
// its writer.  The start is known to the second only, and the clock may
// have been set since: the margin leaves a doubt to the writer.
constexpr int64_t START_MARGIN_SECONDS = 60;
constexpr int64_t NANOSECONDS = 1000000000;

std::string native_name(const char16_t *path) { return from_utf16(std::u16string_view(path, wstr_len(path))); }

#ifdef __linux__
// The time the system started, in seconds since the epoch.
bool boot_time(int64_t *seconds) {
    FILE *f = std::fopen("/proc/stat", "r");
    if (!f) return false;
    char line[256];
    bool found = false;
    long long value = 0;
    while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "btime %lld", &value) == 1;
    std::fclose(f);
    *seconds = value;
    return found;
}

// When the process started, in seconds since the epoch: the 22nd field of
// its stat, in clock ticks since the system started.  The second field, its
// name in parentheses, may hold spaces and parentheses of its own.
bool process_start(uint32_t pid, int64_t *seconds) {
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    char text[1024];
    size_t got = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[got] = 0;
    const char *p = std::strrchr(text, ')');
    if (!p) return false;
    unsigned long long ticks = 0;
    // Fields 3 to 21 skipped, the 22nd read.
    int read =
        std::sscanf(p + 1, " %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu", &ticks);
    long per_second = sysconf(_SC_CLK_TCK);
    int64_t boot = 0;
    if (read != 1 || per_second <= 0 || !boot_time(&boot)) return false;
    *seconds = boot + static_cast<int64_t>(ticks / static_cast<unsigned long long>(per_second));
    return true;
}
#endif

} // namespace

uint32_t own_process_id() { return static_cast<uint32_t>(getpid()); }

bool writer_may_live(uint32_t pid, int64_t modified) {
    if (pid == 0 || pid > static_cast<uint32_t>(INT32_MAX)) return true;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
#ifdef __linux__
    int64_t started = 0;
    if (process_start(pid, &started)) return started <= modified / NANOSECONDS + START_MARGIN_SECONDS;
#else
    (void)modified;
#endif
    return true;
}

// Only a regular file of the user's own: a link, or a file someone else
// left in a shared folder, is not the editor's to remove.
void remove_leftovers_in(const char16_t *folder) {
    std::string dir = native_name(folder);
    DIR *d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    uid_t me = geteuid();
    while (dirent *e = readdir(d)) {
        size_t length = std::strlen(e->d_name);
        if (e->d_name[0] != '.' || e->d_name[length - 1] != '~') continue;
        uint32_t pid = leftover_writer(to_utf16(e->d_name).c_str());
        if (pid == 0) continue;
        std::string path = dir + e->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me) continue;
        int64_t modified = static_cast<int64_t>(st.st_mtim.tv_sec) * NANOSECONDS + st.st_mtim.tv_nsec;
        if (!writer_may_live(pid, modified)) unlink(path.c_str());
    }
    closedir(d);
}
