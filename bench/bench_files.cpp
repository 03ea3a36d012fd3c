// Reading and writing a large text file: the time of each direction, per
// byte too, and the peak memory of the process, for "unix"/"multibyte"
// (UTF-8), "dos"/"unicode" and Japanese text in code page 932, which a read
// also checks for characters a write would spell otherwise; then the write of a file over itself as :w
// does it, replaced whole (one name) and in place (two names, which takes
// the preserve copy first).  Each case runs in a child of its own, so that
// the peak memory is that case's alone.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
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

// Generates a text file of a million lines, has a child process convert it to a second format,
// then times reading and writing each of the two in children of their own. Format and code type
// travel through the global parameter store, so they are set before each read or write that
// depends on them. The parent never starts the editor; it only makes the files, waits for each
// child, and finally compares what was written back with the sources.
constexpr int LINES = 1000000;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A high-water mark that never falls: a figure taken after writing also covers the reading before
// it. Linux reports ru_maxrss in KiB.
long peak_kib() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long file_size(const std::string &name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// About 30 bytes a line, with a little non-ASCII text now and then.
void make_file(const std::string &name) {
    FILE *f = std::fopen(name.c_str(), "wb");
    for (int i = 0; i < LINES; i++) {
        // One line in fifty, 20,000 in all. Both forms come to 34 bytes with the newline, so the
        // file is 34,000,000 bytes.
        if (i % 50 == 0)
            std::fprintf(f, "%07d caf\xc3\xa9 \xe6\xbc\xa2\xe5\xad\x97 line of text\n", i);
        else
            std::fprintf(f, "%07d the quick brown fox jumps\n", i);
    }
    std::fclose(f);
}

// About as many bytes, nearly all of them in two-byte characters of 932.
void make_sjis_file(const std::string &name) {
    FILE *f = std::fopen(name.c_str(), "wb");
    for (int i = 0; i < LINES; i++)
        std::fprintf(f, "%07d \x82\xa0\x82\xa2\x82\xa4\x8a\xbf\x8e\x9a\x83\x4a\x83\x5e\x83\x4a\x83\x69\x81\x42\n", i);
    std::fclose(f);
}

void install(Buffer *buffer, Line *first) { replace_all_lines(buffer, first); }

Window *start_editor(int32_t codepage = 65001) {
    mem_screen_reset(mem_screen, 24, 80);
    char16_t name[] = u"qom";
    char16_t *argv[] = {name, nullptr};
    Window *window = editor_start(1, argv);
    param_store(P_CODEPAGE, codepage);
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

double nanoseconds_per_byte(double seconds, long bytes) { return bytes > 0 ? seconds * 1e9 / bytes : 0; }

void run_case(const char *label, int32_t format, int32_t codetype, const std::string &source, const std::string &target,
              int32_t codepage = 65001) {
    Window *window = start_editor(codepage);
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
    long bytes = file_size(source);
    std::printf("%-20s %d lines  read %.3f s (%.2f ns/byte)  write %.3f s (%.2f ns/byte)%s  peak %ld KiB after "
                "reading, %ld KiB after writing\n",
                label, n, read_time, nanoseconds_per_byte(read_time, bytes), write_time,
                nanoseconds_per_byte(write_time, bytes), written ? "" : " (write failed)", read_peak, peak_kib());
}

template <typename F> void in_child(F body) {
    // Output still buffered at the fork would be copied into the child and printed twice.
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        body();
        std::fflush(stdout);
        // Skips exit handlers and static destructors, and with them the stdio flush, hence the
        // explicit one above.
        std::_Exit(0);
    }
    // Waiting keeps the cases from running side by side and ensures a child's files are complete
    // before the parent uses them.
    waitpid(pid, nullptr, 0);
}

bool same_bytes(const std::string &a, const std::string &b) {
    return std::system(("cmp -s '" + a + "' '" + b + "'").c_str()) == 0;
}

// Reads a copy of the file and writes it over itself: "replaced" when it
// has one name, "in place" when a second name keeps it from being replaced.
void rewrite_case(const char *label, const std::string &source, const std::string &copy, bool second_name) {
    std::system(("cp '" + source + "' '" + copy + "'").c_str());
    std::string link_name = copy + ".link";
    if (second_name) link(copy.c_str(), link_name.c_str());
    in_child([&] { run_case(label, 5, CODE_MULTIBYTE, copy, copy); });
    std::printf("%-20s written back byte for byte: %s\n", label, same_bytes(source, copy) ? "yes" : "NO");
    unlink(link_name.c_str());
    unlink(copy.c_str());
}

} // namespace

int main() {
    std::string dir = "/tmp/qom-bench-files-" + std::to_string(getpid());
    std::system(("mkdir -p " + dir).c_str());
    setenv("HOME", dir.c_str(), 1); // where the preserve copies go
    std::string unix_utf8 = dir + "/unix-utf8.txt", dos_utf16 = dir + "/dos-utf16.txt", sjis = dir + "/unix-932.txt";
    make_file(unix_utf8);
    make_sjis_file(sjis);
    in_child([&] { convert(unix_utf8, dos_utf16, 2, CODE_UNICODE); });
    for (const std::string &name : {unix_utf8, dos_utf16, sjis})
        std::printf("%s: %ld bytes\n", name.c_str(), file_size(name));
    in_child([&] { run_case("unix/multibyte", 5, CODE_MULTIBYTE, unix_utf8, dir + "/out1.txt"); });
    in_child([&] { run_case("dos/unicode", 2, CODE_UNICODE, dos_utf16, dir + "/out2.txt"); });
    in_child([&] { run_case("unix/932", 5, CODE_MULTIBYTE, sjis, dir + "/out3.txt", 932); });
    std::printf("written back byte for byte: unix/multibyte %s, dos/unicode %s, unix/932 %s\n",
                same_bytes(unix_utf8, dir + "/out1.txt") ? "yes" : "NO",
                same_bytes(dos_utf16, dir + "/out2.txt") ? "yes" : "NO",
                same_bytes(sjis, dir + "/out3.txt") ? "yes" : "NO");
    rewrite_case("over itself, replaced", unix_utf8, dir + "/again.txt", false);
    rewrite_case("over itself, in place", unix_utf8, dir + "/again.txt", true);
    std::system(("rm -rf " + dir).c_str());
    return 0;
}
