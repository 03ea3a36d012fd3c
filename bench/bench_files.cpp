// Reading and writing a large text file: the time of each direction and the
// peak memory of the process, for "unix"/"multibyte" (UTF-8) and
// "dos"/"unicode".  Each case runs in a child of its own, so that the peak
// memory is that case's alone.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/locale.h"
#include "core/startup.h"
#include "files/format.h"
#include "files/textfile.h"
#include "params/params.h"
#include "tests/harness/memconsole.h"
#include "text/model.h"

namespace {

constexpr int LINES = 1000000;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long peak_kib() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// About 30 bytes a line, with a little non-ASCII text now and then.
void make_file(const std::string &name) {
    FILE *f = std::fopen(name.c_str(), "wb");
    for (int i = 0; i < LINES; i++) {
        if (i % 50 == 0)
            std::fprintf(f, "%07d caf\xc3\xa9 \xe6\xbc\xa2\xe5\xad\x97 line of text\n", i);
        else
            std::fprintf(f, "%07d the quick brown fox jumps\n", i);
    }
    std::fclose(f);
}

void install(Buffer *buffer, Line *first) { replace_all_lines(buffer, first); }

Window *start_editor() {
    mem_screen_reset(mem_screen, 24, 80);
    char16_t name[] = u"qom";
    char16_t *argv[] = {name, nullptr};
    Window *window = editor_start(1, argv);
    param_store(P_CODEPAGE, 65001);
    return window;
}

void settings(int32_t format, int32_t codetype) {
    param_store(P_FORMAT, format);
    param_store(P_CODETYPE, codetype);
}

// Rewrites the UTF-8, LF source in another format and code type.
void convert(const std::string &source, const std::string &target, int32_t format, int32_t codetype) {
    Window *window = start_editor();
    settings(5, CODE_MULTIBYTE);
    std::u16string in = to_utf16(source), out = to_utf16(target);
    Line *first = nullptr, *last = nullptr;
    text_read_file(window, in.c_str(), &first, &last, u"", u"", false);
    install(window->buffer, first);
    settings(format, codetype);
    text_write_file(window, out.c_str(), nullptr, nullptr, true);
}

void run_case(const char *label, int32_t format, int32_t codetype, const std::string &source,
              const std::string &target) {
    Window *window = start_editor();
    settings(format, codetype);
    std::u16string in = to_utf16(source), out = to_utf16(target);
    Line *first = nullptr, *last = nullptr;
    auto start = std::chrono::steady_clock::now();
    int32_t n = text_read_file(window, in.c_str(), &first, &last, u"", u"", false);
    double read_time = seconds_since(start);
    long read_peak = peak_kib();
    install(window->buffer, first);
    start = std::chrono::steady_clock::now();
    bool written = text_write_file(window, out.c_str(), nullptr, nullptr, true);
    double write_time = seconds_since(start);
    std::printf("%-15s %d lines  read %.3f s  write %.3f s%s  peak %ld KiB after reading, %ld KiB after writing\n",
                label, n, read_time, write_time, written ? "" : " (write failed)", read_peak, peak_kib());
}

template <typename F> void in_child(F body) {
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        body();
        std::fflush(stdout);
        std::_Exit(0);
    }
    waitpid(pid, nullptr, 0);
}

} // namespace

int main() {
    std::string dir = "/tmp/qom-bench-files-" + std::to_string(getpid());
    std::system(("mkdir -p " + dir).c_str());
    std::string unix_utf8 = dir + "/unix-utf8.txt", dos_utf16 = dir + "/dos-utf16.txt";
    make_file(unix_utf8);
    in_child([&] { convert(unix_utf8, dos_utf16, 2, CODE_UNICODE); });
    for (const std::string &name : {unix_utf8, dos_utf16}) {
        FILE *probe = std::fopen(name.c_str(), "rb");
        std::fseek(probe, 0, SEEK_END);
        std::printf("%s: %ld bytes\n", name.c_str(), std::ftell(probe));
        std::fclose(probe);
    }
    in_child([&] { run_case("unix/multibyte", 5, CODE_MULTIBYTE, unix_utf8, dir + "/out1.txt"); });
    in_child([&] { run_case("dos/unicode", 2, CODE_UNICODE, dos_utf16, dir + "/out2.txt"); });
    bool same1 = std::system(("cmp -s " + unix_utf8 + " " + dir + "/out1.txt").c_str()) == 0;
    bool same2 = std::system(("cmp -s " + dos_utf16 + " " + dir + "/out2.txt").c_str()) == 0;
    std::printf("written back byte for byte: unix/multibyte %s, dos/unicode %s\n", same1 ? "yes" : "NO",
                same2 ? "yes" : "NO");
    std::system(("rm -rf " + dir).c_str());
    return 0;
}
