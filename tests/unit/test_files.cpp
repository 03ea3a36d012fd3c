// Text files: the read loop and its line ends, the writers and their
// terminators, the three code types with the byte-order mark, code-page
// conversion without loss, and the file tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "console/locale.h"
#include "console/platform.h"
#include "core/input.h"
#include "core/startup.h"
#include "display/windows.h"
#include "files/codepage.h"
#include "files/fileerror.h"
#include "files/form.h"
#include "files/format.h"
#include "files/textfile.h"
#include "params/params.h"
#include "tests/harness/memconsole.h"
#include "tests/unit/window_fixture.h"
#include "text/model.h"

namespace {

using Lines = std::vector<std::u16string>;

// Control characters and escapes made visible, for readable failures.
std::string shown(const std::u16string &s) {
    // Printable ASCII stays as it is and any other unit becomes its hex value in angle brackets. A
    // CR shows as <D>, U+6C42 as <6C42>, and a surrogate pair as two separate units.
    std::string out;
    char hex[16];
    for (char16_t c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "<%X>", static_cast<unsigned>(c));
            out += hex;
        }
    }
    return out;
}

std::string shown_bytes(const std::string &bytes) {
    std::u16string units;
    for (unsigned char b : bytes) units += static_cast<char16_t>(b);
    return shown(units);
}

std::string shown(const Lines &lines) {
    std::string out;
    for (const auto &l : lines) {
        if (!out.empty()) out += '|';
        out += shown(l);
    }
    return out;
}

class Files : public StartedEditorTest<Files> {
  protected:
    std::string dir;

    void SetUp() override {
        start_editor(20, 150);
        fresh_start();
        // CR LF, as on Windows, so that every line end shows in the bytes;
        // the system's own default has tests of its own.
        set_format(FORMAT_DOS);
        buffer->flags = 0;
        gs_clear(&window->message);
        input_state = STATE_NORMAL;
        message_state = MS_ALL;
        char tmpl[] = "/tmp/qom-files-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }

    void TearDown() override {
        std::system(("chmod -R u+w '" + dir + "'; rm -rf '" + dir + "'").c_str());
        StartedEditorTest::TearDown();
    }

    // The settings as the program starts with them, and a buffer no file
    // has been read into yet.
    void fresh_start() {
        param_init();
        param_store(P_CODEPAGE, 65001);
        buffer->form_flags = 0;
    }
    // As the set command makes them: the buffer's own, and where reading
    // files starts from.
    void set(std::u16string setting) { ASSERT_TRUE(param_set_word(window, setting.data(), true)) << utf8(setting); }
    void set_format(int32_t format) { set(u"fmt=" + std::u16string(format_names[format])); }
    void set_codetype(int32_t codetype) { set(u"ct=" + std::u16string(codetype_names[codetype])); }

    std::string native(const std::string &name) const { return dir + "/" + name; }
    // The text functions take UTF-16 names, while the test's own system calls use the bytes from
    // native(). Both must lead to the same file.
    std::u16string path(const std::string &name) const { return to_utf16(native(name)); }

    void put_file(const std::string &name, const std::string &bytes) const {
        // The stream is a temporary, destroyed at the end of this statement, so the bytes are
        // flushed and the file closed before a test reads it. Binary mode keeps line ends as
        // given.
        std::ofstream(native(name), std::ios::binary) << bytes;
    }
    // A file that can't be opened gives an empty string, just like an empty file; file_exists
    // tells the two apart.
    std::string file_bytes(const std::string &name) const {
        std::ifstream in(native(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The names in the temporary folder, hidden ones too, sorted.
    std::string entries() const { return folder_entries(dir); }
    struct stat status(const std::string &name) const {
        struct stat st = {};
        EXPECT_EQ(lstat(native(name).c_str(), &st), 0) << name;
        return st;
    }

    std::string message() const { return utf8(gs_text(&window->message)); }
    // The message with the temporary folder taken out of the file name.
    std::string short_message() const {
        std::string m = message(), prefix = dir + "/";
        // Each pass erases one occurrence, so the string shrinks until find fails. The expected
        // messages can then name plain "f" whatever the temporary folder is called.
        for (size_t at; (at = m.find(prefix)) != std::string::npos;) m.erase(at, prefix.size());
        return m;
    }

    // Reads the file; the chain is freed and its texts returned.
    int32_t read(const std::string &name, Lines *lines, bool detect = true, const char16_t *note = u"") {
        Line *first = nullptr, *last = nullptr;
        int32_t n = text_read_file(window, path(name).c_str(), &first, &last, note, u" [New file]", detect);
        lines->clear();
        for (Line *l = first; l; l = line_next(l)) lines->emplace_back(l->text);
        if (first) {
            EXPECT_EQ(line_next(last), nullptr);
        }
        free_lines(first);
        return n;
    }

    // Makes the buffer hold these lines.
    void install(const Lines &lines) const {
        LineChain chain = {};
        for (const auto &text : lines) {
            Line *l = new_line(static_cast<int32_t>(text.size() + 1));
            std::copy(text.begin(), text.end(), l->text);
            l->text[text.size()] = 0;
            chain_append(&chain, l);
        }
        if (lines.empty()) chain_append(&chain, new_line(1));
        replace_all_lines(buffer, chain.first);
    }

    bool write(const std::string &name, bool force = false) {
        // Two null line pointers mean the whole buffer. That matters for the modified flag, which
        // a partial write leaves set.
        return text_write_file(window, path(name).c_str(), nullptr, nullptr, force);
    }
};

// The read loop's states and line ends.  The format is the one the user
// set, or NONE for the start-up default (LF here); what the file turns out
// to use becomes its buffer's, and the setting stays as it was.
constexpr int32_t NONE = -1;

struct ReadCase {
    const char *what;
    int32_t format;
    bool detect;
    std::string bytes;
    const char *lines;    // shown, '|' between lines
    const char *summary;  // after the file name
    int32_t format_after; // the buffer's format after the read
};

TEST_F(Files, ReadLoopTable) {
    using namespace std::string_literals;
    const ReadCase cases[] = {
        {"empty file", 2, true, "", "", " [multibyte,dos] 0/0", 2},
        {"no final LF", 5, true, "abc", "abc", " [multibyte,unix] 1/3 (incomplete last line)", 5},
        {"ten dos characters", 2, true, "a\r\nb\nc\rd\r\n", "a|b|c|d", " [multibyte,dos] 4/11", 2},
        {"ten, not detecting", 2, false, "a\r\nb\nc\rd\r\n", "a|b|c|d", " [multibyte,dos] 4/11", 2},
        {"first line lone LF", 2, true, "a\nb\r\nc\n", "a|b<D>|c", " [multibyte,unix] 3/7", 5},
        {"first line lone CR", 2, true, "a\rb\rc\n", "a|b|c<A>", " [multibyte,macintosh] 3/7 (incomplete last line)",
         1},
        {"lone LF, not detecting", 2, false, "a\nb\r\n", "a|b", " [multibyte,dos] 2/5", 2},
        {"Ctrl-Z at a line start", 2, true,
         "a\r\n\x1a"
         "b\r\n",
         "a", " [multibyte,dos] 1/3 (text after Ctrl-Z not read)", 2},
        {"Ctrl-Z inside a line", 2, true,
         "a\r\nbc\x1a"
         "d\r\n",
         "a|bc", " [multibyte,dos] 2/5 (incomplete last line) (text after Ctrl-Z not read)", 2},
        {"Ctrl-Z last", 2, true, "a\r\n\x1a", "a", " [multibyte,dos] 1/3", 2},
        {"Ctrl-Z under unix", 5, true, "a\x1a\n", "a<1A>", " [multibyte,unix] 1/3", 5},
        {"letter and CR at the end", 2, true, "a\r\nb\r", "a|b", " [multibyte,dos] 2/5 (incomplete last line)", 2},
        {"CR before LF under unix", 5, true, "a\r\n", "a<D>", " [multibyte,unix] 1/3", 5},
        {"three NULs", 5, true, "a\0b\0\0\n"s, "ab", " [multibyte,unix] 1/6 (3 null characters)", 5},
        {"one NUL", 5, true, "\0a\n"s, "a", " [multibyte,unix] 1/3 (1 null character)", 5},
        {"cstring", 0, true, "ab\0\ncd\0"s, "ab|<A>cd", " [multibyte,cstring] 2/7", 0},
        {"qnx", 3, true,
         "a\rb\nc\x1e"
         "d\x1e",
         "a<D>b<A>c|d", " [multibyte,qnx] 2/8", 3},
        {"tos lone LF", 4, true, "a\nb\r\n", "a|b<D>", " [multibyte,unix] 2/5", 5},
        {"tos CR LF", 4, true, "a\r\nb\r\n", "a|b", " [multibyte,tos] 2/6", 4},
        {"NUL and no final line end", 2, true, "a\r\nb\0"s, "a|b",
         " [multibyte,dos] 2/5 (1 null character) (incomplete last line)", 2},
        {"default, CR LF", NONE, true, "a\r\nb\r\n", "a|b", " [multibyte,dos] 2/6", 2},
        {"default, LF", NONE, true, "a\nb\r\n", "a|b<D>", " [multibyte,unix] 2/5", 5},
        {"default, lone CR", NONE, true, "a\rb\n", "a|b<A>", " [multibyte,macintosh] 2/5 (incomplete last line)", 1},
        {"default, empty", NONE, true, "", "", " [multibyte,unix] 0/0", 5},
        {"default, no line end", NONE, true, "abc", "abc", " [multibyte,unix] 1/3 (incomplete last line)", 5},
        {"default, Ctrl-Z in the first line", NONE, true,
         "abc\x1a"
         "def\nghi\n",
         "abc", " [multibyte,unix] 1/3 (incomplete last line) (text after Ctrl-Z not read)", 5},
        {"default, not detecting", NONE, false, "a\r\nb\nc\r", "a|b|c", " [multibyte,unix] 3/7 (incomplete last line)",
         5},
    };
    for (const ReadCase &c : cases) {
        fresh_start();
        if (c.format != NONE) set_format(c.format);
        put_file("f", c.bytes);
        Lines lines;
        int32_t n = read("f", &lines, c.detect);
        EXPECT_EQ(n, static_cast<int32_t>(lines.size())) << c.what;
        EXPECT_EQ(shown(lines), c.lines) << c.what;
        EXPECT_EQ(short_message(), std::string("\"f\"") + c.summary) << c.what;
        EXPECT_EQ(buffer_format(buffer), c.format_after) << c.what;
        EXPECT_EQ(param_value(P_FORMAT), c.format == NONE ? FORMAT_UNIX : c.format) << c.what;
    }
}

// The characters that matter to the read loop, where a block of the file
// ends: each case gives the lines and counts a read one character at a time
// gives, and the files in a canonical form write back byte for byte.
TEST_F(Files, BlockBoundariesChangeNothing) {
    using namespace std::string_literals;
    const size_t B = TEXT_BLOCK;
    const std::string a1(B - 1, 'a');
    const std::u16string u1(B - 1, u'a');
    std::string wide_a; // UTF-16 "a" up to the end of the first block, after the mark
    for (size_t i = 0; i < B / 2 - 2; i++) wide_a += "a\0"s;
    struct Case {
        const char *what;
        int32_t format, codetype;
        std::string bytes;
        Lines lines;
        std::string summary;
        int32_t format_after;
        bool writes_back;
    };
    auto count = [](size_t n) { return std::to_string(n); };
    const Case cases[] = {
        {"CR LF split", 2, CODE_MULTIBYTE, a1 + "\r\nb\r\n", {u1, u"b"}, " [multibyte,dos] 2/" + count(B + 4), 2, true},
        {"lone CR at the end, first line",
         2,
         CODE_MULTIBYTE,
         a1 + "\rb\r",
         {u1, u"b"},
         " [multibyte,macintosh] 2/" + count(B + 3),
         1,
         true},
        {"lone LF after the end, first line",
         2,
         CODE_MULTIBYTE,
         std::string(B, 'a') + "\nb\r\n",
         {std::u16string(B, u'a'), u"b\r"},
         " [multibyte,unix] 2/" + count(B + 4),
         5,
         true},
        {"two-byte character split",
         5,
         CODE_MULTIBYTE,
         a1 + "\xc3\xa9\n",
         {u1 + u"\u00e9"},
         " [multibyte,unix] 1/" + count(B + 1),
         5,
         true},
        {"four-byte character split",
         5,
         CODE_MULTIBYTE,
         std::string(B - 2, 'a') + "\xf0\x9f\x98\x80\n",
         {std::u16string(B - 2, u'a') + u"\U0001F600"},
         " [multibyte,unix] 1/" + count(B + 1),
         5,
         true},
        {"invalid byte at the end",
         5,
         CODE_MULTIBYTE,
         a1 + "\xff\n",
         {u1 + u"\xdcff"},
         " [multibyte,unix] 1/" + count(B + 1),
         5,
         true},
        {"NUL at the end",
         5,
         CODE_MULTIBYTE,
         a1 + "\0b\n"s,
         {u1 + u"b"},
         " [multibyte,unix] 1/" + count(B + 2) + " (1 null character)",
         5,
         false},
        {"NUL after the end",
         5,
         CODE_MULTIBYTE,
         std::string(B, 'a') + "\0b\n"s,
         {std::u16string(B, u'a') + u"b"},
         " [multibyte,unix] 1/" + count(B + 3) + " (1 null character)",
         5,
         false},
        {"Ctrl-Z after the end",
         2,
         CODE_MULTIBYTE,
         std::string(B, 'a') + "\x1a" + "b\r\n",
         {std::u16string(B, u'a')},
         " [multibyte,dos] 1/" + count(B) + " (incomplete last line) (text after Ctrl-Z not read)",
         2,
         false},
        {"CR at the end, Ctrl-Z after it",
         2,
         CODE_MULTIBYTE,
         a1 + "\r\x1a",
         {u1},
         " [multibyte,dos] 1/" + count(B) + " (incomplete last line)",
         2,
         false},
        {"line end fills the block",
         5,
         CODE_MULTIBYTE,
         a1 + "\nb\n",
         {u1, u"b"},
         " [multibyte,unix] 2/" + count(B + 2),
         5,
         true},
        {"binary CR LF split",
         2,
         CODE_BINARY,
         a1 + "\r\nb\xff\r\n",
         {u1, u"b\u00ff"},
         " [binary,dos] 2/" + count(B + 5),
         2,
         true},
        {"UTF-16 CR LF split",
         2,
         CODE_MULTIBYTE,
         "\xff\xfe"s + wide_a + "\r\0\n\0b\0\r\0\n\0"s,
         {std::u16string(B / 2 - 2, u'a'), u"b"},
         " [unicode,dos] 2/" + count(B / 2 + 3),
         2,
         true},
    };
    for (const Case &c : cases) {
        fresh_start();
        set_format(c.format);
        set_codetype(c.codetype);
        put_file("f", c.bytes);
        Lines lines;
        ASSERT_EQ(read("f", &lines), static_cast<int32_t>(c.lines.size())) << c.what;
        EXPECT_TRUE(lines == c.lines) << c.what;
        EXPECT_EQ(short_message(), "\"f\"" + c.summary) << c.what;
        EXPECT_EQ(buffer_format(buffer), c.format_after) << c.what;
        if (!c.writes_back) continue;
        install(lines);
        ASSERT_TRUE(write("back")) << c.what;
        EXPECT_EQ(file_bytes("back"), c.bytes) << c.what;
    }
}

TEST_F(Files, MissingAndUnreadableFiles) {
    Lines lines;
    // A missing file is no error for the user: the result is -1 and the message carries the
    // caller's new-file note. A file that exists but can't be read gives -2 and another message.
    EXPECT_EQ(read("none", &lines), -1);
    EXPECT_EQ(short_message(), "\"none\" [New file] [multibyte,dos]");
    mkdir(native("dir").c_str(), 0755);
    EXPECT_EQ(read("dir", &lines), -2);
    EXPECT_EQ(short_message(), "Can't read \"dir\"");
    // The superuser can read a file whatever its mode, so this part makes sense for an ordinary
    // user alone.
    if (geteuid() != 0) {
        put_file("secret", "x\n");
        chmod(native("secret").c_str(), 0);
        EXPECT_EQ(read("secret", &lines), -2);
    }
}

TEST_F(Files, ProgressMessageNamesTheNote) {
    put_file("f", "a\r\n");
    Lines lines;
    // The summary replaces the progress message; the note is in both.
    read("f", &lines, true, u" [Read only]");
    EXPECT_EQ(short_message(), "\"f\" [multibyte,dos] [Read only] 1/3");
}

TEST_F(Files, MemoryRunningOutGivesMinusFourAndNoChain) {
    // Long enough that its text gets a heap block of its own.
    put_file("long", std::string(20000, 'x') + "\n");
    heap_should_fail = [](size_t bytes) { return bytes >= 4096 && bytes < 100000; };
    Line *first = reinterpret_cast<Line *>(1), *last = reinterpret_cast<Line *>(1);
    EXPECT_EQ(text_read_file(window, path("long").c_str(), &first, &last, u"", u"", true), -4);
    heap_should_fail = nullptr;
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(last, nullptr);
}

TEST_F(Files, LongLinesAndManyBlocks) {
    std::string big;
    // Lengths run from 0 to 96 and start over, which mixes empty lines in and puts line ends at
    // shifting places within the blocks.
    for (int i = 0; i < 5000; i++) big += std::string(static_cast<size_t>(i % 97), 'a' + i % 26) + "\r\n";
    big += std::string(200000, 'z') + "\r\n";
    put_file("big", big);
    Lines lines;
    ASSERT_EQ(read("big", &lines), 5001);
    // Index 4999 holds 4999 % 97 = 52 characters, and 4999 % 26 = 7 makes them the letter h.
    EXPECT_EQ(lines[4999], std::u16string(4999 % 97, u'a' + 4999 % 26));
    EXPECT_EQ(lines[5000].size(), 200000u);
    install(lines);
    ASSERT_TRUE(write("copy"));
    // Comparing the written bytes with the source covers all lines, not just the two looked at
    // above.
    EXPECT_EQ(file_bytes("copy"), big);
}

// Every format's terminators, after the last line too.
TEST_F(Files, WriteTerminatorsOfEveryFormat) {
    using namespace std::string_literals;
    struct {
        int32_t format;
        std::string bytes;
        const char *summary;
    } cases[] = {
        {0, "abc\0de\0"s, " [multibyte,cstring] 2/7"},
        {1, "abc\rde\r", " [multibyte,macintosh] 2/7"},
        {2, "abc\r\nde\r\n", " [multibyte,dos] 2/9"},
        {3,
         "abc\x1e"
         "de\x1e",
         " [multibyte,qnx] 2/7"},
        {4, "abc\r\nde\r\n", " [multibyte,tos] 2/9"},
        {5, "abc\nde\n", " [multibyte,unix] 2/7"},
    };
    for (const auto &c : cases) {
        set_format(c.format);
        install({u"abc", u"de"});
        buffer->flags |= BUF_MODIFIED;
        ASSERT_TRUE(write("out")) << c.format;
        EXPECT_EQ(file_bytes("out"), c.bytes) << c.format;
        EXPECT_EQ(short_message(), std::string("\"out\"") + c.summary);
        EXPECT_EQ(buffer->flags & BUF_MODIFIED, 0u);
    }
}

TEST_F(Files, FiveLinesOfThreeCount) {
    install({u"abc", u"def", u"ghi", u"jkl", u"mno"});
    ASSERT_TRUE(write("five"));
    EXPECT_EQ(short_message(), "\"five\" [multibyte,dos] 5/25");
    set_format(5);
    ASSERT_TRUE(write("five"));
    EXPECT_EQ(short_message(), "\"five\" [multibyte,unix] 5/20");
}

TEST_F(Files, PartOfTheBufferKeepsItModified) {
    install({u"a", u"b", u"c"});
    buffer->flags |= BUF_MODIFIED;
    Line *second = line_next(buffer->first);
    ASSERT_TRUE(text_write_file(window, path("part").c_str(), second, second, false));
    EXPECT_EQ(file_bytes("part"), "b\r\n");
    EXPECT_NE(buffer->flags & BUF_MODIFIED, 0u);
    ASSERT_TRUE(text_write_file(window, path("tail").c_str(), second, nullptr, false));
    EXPECT_EQ(file_bytes("tail"), "b\r\nc\r\n");
}

TEST_F(Files, ReadOnlyAndPermission) {
    install({u"new"});
    put_file("f", "old\n");
    param_store(P_READONLY, 1);
    EXPECT_FALSE(write("f"));
    EXPECT_EQ(short_message(), "\"f\" File is read only");
    EXPECT_EQ(file_bytes("f"), "old\n");
    param_store(P_READONLY, 0);
    buffer->flags |= BUF_READONLY;
    EXPECT_FALSE(write("f"));
    EXPECT_TRUE(write("f", true));
    EXPECT_EQ(file_bytes("f"), "new\r\n");
    buffer->flags = 0;
    // A file without a write bit is written when forced if the system lets
    // it be (the superuser may), and keeps its bits; otherwise the system
    // says why not.
    for (mode_t mode : {0444, 0000}) {
        chmod(native("f").c_str(), 0644);
        put_file("f", "old\n");
        chmod(native("f").c_str(), mode);
        bool allowed = system_lets_write(native("f"));
        EXPECT_EQ(write("f", true), allowed) << mode;
        EXPECT_EQ(short_message(), allowed ? "\"f\" [multibyte,dos] 1/5" : "\"f\" Permission denied") << mode;
        EXPECT_EQ(status("f").st_mode & 0777, mode);
        chmod(native("f").c_str(), 0644);
        EXPECT_EQ(file_bytes("f"), allowed ? "new\r\n" : "old\n") << mode;
    }
}

// A file system mounted read-only says so, for a file there (written in
// place, after its copy) and for a new one: the system's own cause, never a
// guess from the permission bits.
TEST_F(Files, AReadOnlyFileSystemSaysSo) {
    std::string mounted = native("ro");
    ASSERT_EQ(mkdir(mounted.c_str(), 0755), 0);
    if (mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no file system can be mounted here (needs the superuser): " << std::strerror(errno);
    put_file("ro/f", "old\n");
    bool read_only = mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    if (read_only) {
        install({u"new"});
        EXPECT_FALSE(write("ro/f", true));
        EXPECT_EQ(short_message(), "\"ro/f\" Read-only file system");
        EXPECT_EQ(file_bytes("ro/f"), "old\n");
        EXPECT_FALSE(write("ro/new", true));
        EXPECT_EQ(short_message(), "\"ro/new\" Read-only file system");
        EXPECT_EQ(folder_entries(mounted), "f");
    }
    umount2(mounted.c_str(), MNT_DETACH);
    if (!read_only) GTEST_SKIP() << "the file system cannot be made read-only here";
}

// A device or a pipe is written in place like any file that cannot be
// replaced, but has no disk under it to wait for: the write succeeds.
TEST_F(Files, ADeviceOrAPipeIsWrittenWithNoDiskToWaitFor) {
    install({u"new"});
    EXPECT_TRUE(text_write_file(window, u"/dev/null", nullptr, nullptr, true)) << message();
    EXPECT_EQ(message(), "\"/dev/null\" [multibyte,dos] 1/5");
    ASSERT_EQ(mkfifo(native("pipe").c_str(), 0600), 0);
    pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        {
            std::ifstream in(native("pipe"), std::ios::binary);
            std::ofstream out(native("got"), std::ios::binary);
            out << in.rdbuf();
        }
        std::_Exit(0);
    }
    EXPECT_TRUE(write("pipe", true)) << message();
    ASSERT_EQ(waitpid(reader, nullptr, 0), reader);
    EXPECT_EQ(file_bytes("got"), "new\r\n");
}

// The system's words for each cause; the first cause noted explains the
// failures after it, until the next operation clears it.
TEST_F(Files, CausesInTheSystemsWords) {
    const std::pair<int, const char *> causes[] = {
        {EROFS, "Read-only file system"},    {EFBIG, "File too large"},       {EACCES, "Permission denied"},
        {ENOSPC, "No space left on device"}, {EDQUOT, "Disk quota exceeded"},
    };
    for (const auto &[code, text] : causes) {
        file_error_clear();
        EXPECT_EQ(file_error_reason(), nullptr);
        errno = code;
        file_error_note();
        errno = EIO;
        file_error_note();
        ASSERT_NE(file_error_reason(), nullptr);
        EXPECT_EQ(utf8(file_error_reason()), text);
    }
}

TEST_F(Files, FileTests) {
    put_file("plain", "x");
    put_file("locked", "x");
    chmod(native("locked").c_str(), 0444);
    mkdir(native("dir").c_str(), 0755);
    EXPECT_TRUE(file_exists(path("plain").c_str()));
    EXPECT_TRUE(file_exists(path("dir").c_str()));
    EXPECT_FALSE(file_exists(path("none").c_str()));
    EXPECT_TRUE(file_writable(path("plain").c_str()));
    // A missing file counts as writable, because writing would create it.
    EXPECT_TRUE(file_writable(path("none").c_str()));
    EXPECT_FALSE(file_writable(path("dir").c_str()));
    EXPECT_FALSE(file_writable(path("locked").c_str())); // also for the superuser
    if (geteuid() != 0) {
        put_file("theirs", "x");
        // Mode 0464 has a write bit, but in the group's part. For the owner the owner's bits
        // decide, so looking for just any write bit would give the wrong answer.
        chmod(native("theirs").c_str(), 0464); // writable by the group only, not by its owner
        EXPECT_FALSE(file_writable(path("theirs").c_str()));
    }
}

TEST_F(Files, WritingKeepsTheFileItself) {
    put_file("f", "old\n");
    chmod(native("f").c_str(), 0640);
    // A second hard link shows whether the write goes into the same file. Writing a new file and
    // renaming it over the old one would leave a link count of 1, and "other" would still hold the
    // old text.
    ASSERT_EQ(link(native("f").c_str(), native("other").c_str()), 0);
    install({u"new"});
    ASSERT_TRUE(write("f"));
    struct stat st;
    ASSERT_EQ(stat(native("f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(file_bytes("other"), "new\r\n");
}

// A file that a new one can take the place of is replaced whole: another
// file under the old name, with the old permission bits.  Anything a new
// file would not keep (a second name, a link, another owner) is written in
// place, the same file.
TEST_F(Files, ReplacedOrWrittenInPlaceTheFileStaysWhatItWas) {
    struct Case {
        const char *what;
        mode_t mode;
        const char *twin; // a second name, or a link to the file
        bool symbolic;
        bool replaced;
    };
    const Case cases[] = {
        {"one name", 0640, nullptr, false, true},
        {"unusual bits", 0604, nullptr, false, true},
        {"two names", 0640, "twin", false, false},
        {"through a symbolic link", 0600, "link", true, false},
    };
    for (const Case &c : cases) {
        std::system(("rm -f '" + dir + "'/*").c_str());
        put_file("f", "old\n");
        chmod(native("f").c_str(), c.mode);
        std::string name = "f";
        if (c.twin && c.symbolic) {
            ASSERT_EQ(symlink("f", native(c.twin).c_str()), 0);
            name = c.twin;
        } else if (c.twin) {
            ASSERT_EQ(link(native("f").c_str(), native(c.twin).c_str()), 0);
        }
        std::string before = entries();
        ino_t inode = status("f").st_ino;
        install({u"new"});
        ASSERT_TRUE(write(name)) << c.what;
        EXPECT_EQ(short_message(), "\"" + name + "\" [multibyte,dos] 1/5") << c.what;
        EXPECT_EQ(file_bytes("f"), "new\r\n") << c.what;
        if (c.twin) {
            EXPECT_EQ(file_bytes(c.twin), "new\r\n") << c.what;
        }
        EXPECT_EQ(status("f").st_mode & 07777, c.mode) << c.what;
        EXPECT_EQ(status("f").st_ino != inode, c.replaced) << c.what;
        if (c.symbolic) {
            EXPECT_TRUE(S_ISLNK(status(c.twin).st_mode)) << c.what;
        }
        EXPECT_EQ(entries(), before) << c.what << ": nothing left beside it";
    }
}

// When no new file can be made beside it for a reason of the name alone (a
// name too long to take the suffix, every candidate name planted), the file
// is still written, in place; the planted files stay as they were.
TEST_F(Files, NoNewNameBesideItWritesInPlace) {
    struct Case {
        const char *what;
        std::string name;
        bool planted;
    };
    const Case cases[] = {
        {"a name of 250 bytes", std::string(250, 'n'), false},
        {"every candidate taken", "f", true},
    };
    for (const Case &c : cases) {
        std::system(("rm -f '" + dir + "'/* '" + dir + "'/.f.*").c_str());
        put_file(c.name, "old\n");
        std::string own = ".f.qom" + std::to_string(getpid()) + "-";
        for (int n = 1; c.planted && n <= 100; n++) put_file(own + std::to_string(n) + "~", "planted");
        std::string before = entries();
        ino_t inode = status(c.name).st_ino;
        install({u"new"});
        ASSERT_TRUE(write(c.name)) << c.what;
        EXPECT_EQ(file_bytes(c.name), "new\r\n") << c.what;
        EXPECT_EQ(status(c.name).st_ino, inode) << c.what;
        EXPECT_EQ(entries(), before) << c.what;
        if (c.planted) {
            EXPECT_EQ(file_bytes(own + "100~"), "planted");
        }
    }
}

// A new file gets the bits the umask leaves, as one the C library makes.
TEST_F(Files, ANewFileGetsTheBitsTheUmaskLeaves) {
    mode_t old_mask = umask(027);
    install({u"new"});
    bool written = write("fresh");
    umask(old_mask);
    ASSERT_TRUE(written);
    EXPECT_EQ(file_bytes("fresh"), "new\r\n");
    EXPECT_EQ(status("fresh").st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), "fresh");
}

// Only the superuser can give files away: one owned by another user is
// written in place and stays theirs; one of another group, replaced, keeps
// its group.
TEST_F(Files, OwnerAndGroupStay) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the superuser";
    put_file("theirs", "old\n");
    put_file("group", "old\n");
    ASSERT_EQ(chown(native("theirs").c_str(), 12345, 12345), 0);
    ASSERT_EQ(chown(native("group").c_str(), 0, 12345), 0);
    chmod(native("group").c_str(), 02664); // set-group-ID survives the change of group
    ino_t theirs = status("theirs").st_ino, group = status("group").st_ino;
    install({u"new"});
    ASSERT_TRUE(write("theirs"));
    ASSERT_TRUE(write("group"));
    EXPECT_EQ(file_bytes("theirs"), "new\r\n");
    EXPECT_EQ(file_bytes("group"), "new\r\n");
    EXPECT_EQ(status("theirs").st_ino, theirs);
    EXPECT_EQ(status("theirs").st_uid, 12345u);
    EXPECT_NE(status("group").st_ino, group);
    EXPECT_EQ(status("group").st_gid, 12345u);
    EXPECT_EQ(status("group").st_mode & 07777, 02664u);
    EXPECT_EQ(entries(), "group|theirs");
}

// A line the code page cannot hold stops the write with the old file byte
// for byte as it was, whichever way it would have been written, and nothing
// left beside it.
TEST_F(Files, ARefusedLineLeavesTheOldFileAndNothingBesideIt) {
    const std::string old = "old \xe9\r\nsecond\r\n";
    for (bool twin : {false, true}) {
        std::system(("rm -f '" + dir + "'/*").c_str());
        put_file("f", old);
        if (twin) {
            ASSERT_EQ(link(native("f").c_str(), native("twin").c_str()), 0);
        }
        std::string before = entries();
        param_store(P_CODEPAGE, 1252);
        std::u16string long_line(3 * TEXT_BLOCK, u'a'); // some blocks are out before the bad line
        install({long_line, u"fine \u00e9", u"x \u6f22 y", u"\u0416"});
        buffer->flags |= BUF_MODIFIED;
        EXPECT_FALSE(write("f")) << twin;
        EXPECT_EQ(short_message(), "\"f\" Line 3 cannot be written in code page 1252") << twin;
        EXPECT_EQ(file_bytes("f"), old) << twin;
        EXPECT_EQ(entries(), before) << twin;
        EXPECT_NE(buffer->flags & BUF_MODIFIED, 0u);
    }
}

TEST_F(Files, FileNamesKeepBytesTheLocaleCannotRead) {
    // These two bytes are never valid in UTF-8. If the conversion to UTF-16 and back lost them,
    // the read would look for another name and return -1.
    std::string name = "n\xff\xfe.txt";
    put_file(name, "a\r\n");
    Lines lines;
    EXPECT_EQ(read(name, &lines), 1);
    install({u"b"});
    ASSERT_TRUE(write(name));
    EXPECT_EQ(file_bytes(name), "b\r\n");
}

// The byte-order mark in both orders: the file reads as unicode whatever
// was asked, its buffer keeps the order, and a write gives the bytes back.
TEST_F(Files, ByteOrderMark) {
    using namespace std::string_literals;
    const std::string files[] = {"\xff\xfe"
                                 "a\0\r\0\n\0\x42\x6c\r\0\n\0"s,
                                 "\xfe\xff"
                                 "\0a\0\r\0\n\x6c\x42\0\r\0\n"s};
    Lines lines;
    for (const std::string &bytes : files) {
        for (int32_t asked : {CODE_MULTIBYTE, CODE_BINARY}) {
            SCOPED_TRACE(bytes.substr(0, 2) + " asked " + std::to_string(asked));
            fresh_start();
            set_codetype(asked);
            put_file("u", bytes);
            ASSERT_EQ(read("u", &lines), 2);
            EXPECT_EQ(shown(lines), "a|<6C42>");
            EXPECT_EQ(short_message(), "\"u\" [unicode,dos] 2/6");
            EXPECT_EQ(buffer_codetype(buffer), CODE_UNICODE);
            EXPECT_EQ(param_value(P_CODETYPE), asked);
            install(lines);
            ASSERT_TRUE(write("back"));
            EXPECT_EQ(file_bytes("back"), bytes);
        }
    }

    // Not detecting: the buffer's own code type stays; the summary names it.
    fresh_start();
    ASSERT_EQ(read("u", &lines, false), 2);
    EXPECT_EQ(shown(lines), "a|<6C42>");
    EXPECT_EQ(buffer_codetype(buffer), CODE_MULTIBYTE);
    EXPECT_EQ(short_message(), "\"u\" [multibyte,unix] 2/6");

    // No mark: "unicode" reads as multibyte, and the other types write none.
    put_file("plain", "ab\r\n");
    set_codetype(CODE_UNICODE);
    ASSERT_EQ(read("plain", &lines), 1);
    EXPECT_EQ(shown(lines), "ab");
    EXPECT_EQ(buffer_codetype(buffer), CODE_MULTIBYTE);
    set_codetype(CODE_BINARY);
    install({u"ab"});
    ASSERT_TRUE(write("bin"));
    EXPECT_EQ(file_bytes("bin"), "ab\r\n");
}

// A buffer read as big-endian UTF-16 keeps the order while it stays
// unicode; turned into another code type and back, it takes the usual one.
TEST_F(Files, ByteOrderStaysWithTheBuffer) {
    using namespace std::string_literals;
    put_file("be", "\xfe\xff\0a\0\n"s);
    Lines lines;
    ASSERT_EQ(read("be", &lines), 1);
    install({u"a", u"\u00e9"});
    set_codetype(CODE_UNICODE);
    ASSERT_TRUE(write("same"));
    EXPECT_EQ(file_bytes("same"), "\xfe\xff\0a\0\n\0\xe9\0\n"s);
    set_codetype(CODE_MULTIBYTE);
    ASSERT_TRUE(write("narrow"));
    EXPECT_EQ(file_bytes("narrow"), "a\n\xc3\xa9\n");
    set_codetype(CODE_UNICODE);
    ASSERT_TRUE(write("little"));
    EXPECT_EQ(file_bytes("little"), "\xff\xfe"
                                    "a\0\n\0\xe9\0\n\0"s);
}

TEST_F(Files, OddLengthUnicodeDropsTheLoneByte) {
    using namespace std::string_literals;
    for (const std::string &bytes : {"\xff\xfe"
                                     "a\0\n\0b"s,
                                     "\xfe\xff\0a\0\nb"s}) {
        put_file("odd", bytes);
        set_format(5);
        Lines lines;
        ASSERT_EQ(read("odd", &lines), 1);
        EXPECT_EQ(shown(lines), "a");
        EXPECT_EQ(short_message(), "\"odd\" [unicode,unix] 1/2 (odd last byte not read)");
        EXPECT_NE(buffer->form_flags & FORM_LOST_ODD_BYTE, 0u);
    }
}

TEST_F(Files, BinaryIsOneBytePerCharacter) {
    std::string bytes;
    for (int b = 1; b < 256; b++)
        if (b != '\n') bytes += static_cast<char>(b);
    bytes += '\n';
    put_file("b", bytes);
    set_codetype(CODE_BINARY);
    set_format(5);
    Lines lines;
    ASSERT_EQ(read("b", &lines), 1);
    ASSERT_EQ(lines[0].size(), 254u);
    EXPECT_EQ(lines[0][253], 0xFF);
    install({lines[0], u"\u4142"}); // a wide character writes as its low byte
    ASSERT_TRUE(write("out"));
    EXPECT_EQ(file_bytes("out"), bytes + "B\n");
}

// A binary file whose last line has no line end is written back without
// one, in every format, whatever was done to its lines; one that had it
// keeps it.  A text file gets its line end, as every line of text has.
struct OpenEndCase {
    const char *what;
    int32_t format, codetype;
    std::string bytes;
    Lines (*edit)(Lines);
    std::string written;
};

Lines unedited(Lines lines) { return lines; }
Lines first_capitalised(Lines lines) {
    lines[0][0] = u'A';
    return lines;
}
Lines line_added(Lines lines) {
    lines.emplace_back(u"ef");
    return lines;
}
Lines last_deleted(Lines lines) {
    lines.pop_back();
    return lines;
}
Lines all_replaced(Lines) { return {u"xy"}; }

TEST_F(Files, BinaryFilesKeepAMissingLastLineEnd) {
    using namespace std::string_literals;
    std::vector<OpenEndCase> cases;
    const std::string ends[FORMAT_COUNT] = {"\0"s, "\r", "\r\n", "\x1e", "\r\n", "\n"};
    for (int32_t format = 0; format < FORMAT_COUNT; format++) {
        const std::string &end = ends[format];
        cases.push_back({"open end", format, CODE_BINARY, "ab" + end + "\xff\x01" + end + "cd", first_capitalised,
                         "Ab" + end + "\xff\x01" + end + "cd"});
        cases.push_back(
            {"line end", format, CODE_BINARY, "ab" + end + "cd" + end, first_capitalised, "Ab" + end + "cd" + end});
    }
    const OpenEndCase more[] = {
        {"a line added", FORMAT_UNIX, CODE_BINARY, "ab\ncd", line_added, "ab\ncd\nef"},
        {"the last line deleted", FORMAT_UNIX, CODE_BINARY, "ab\ncd", last_deleted, "ab"},
        {"every line replaced", FORMAT_CSTRING, CODE_BINARY, "ab\0cd"s, all_replaced, "xy"},
        {"one line", FORMAT_CSTRING, CODE_BINARY, "ab\n\xfe", unedited, "ab\n\xfe"},
        {"a CR at the end", FORMAT_DOS, CODE_BINARY, "ab\r\ncd\r", unedited, "ab\r\ncd\r"},
        {"only a CR", FORMAT_DOS, CODE_BINARY, "\r", unedited, "\r"},
        {"Ctrl-Z ends the line", FORMAT_DOS, CODE_BINARY, "ab\r\ncd\r\x1a", unedited, "ab\r\ncd\r"},
        {"text, open end", FORMAT_UNIX, CODE_MULTIBYTE, "ab\ncd", first_capitalised, "Ab\ncd\n"},
        {"text, a CR at the end", FORMAT_DOS, CODE_MULTIBYTE, "ab\r\ncd\r", unedited, "ab\r\ncd\r\n"},
        {"UTF-16, open end", FORMAT_UNIX, CODE_UNICODE,
         "\xff\xfe"
         "a\0\n\0b\0"s,
         unedited,
         "\xff\xfe"
         "a\0\n\0b\0\n\0"s},
        {"UTF-16 asked as binary", FORMAT_UNIX, CODE_BINARY,
         "\xff\xfe"
         "a\0"s,
         unedited,
         "\xff\xfe"
         "a\0\n\0"s},
    };
    cases.insert(cases.end(), std::begin(more), std::end(more));
    std::u16string own = path("f");
    for (const OpenEndCase &c : cases) {
        SCOPED_TRACE(std::string(c.what) + " under " + utf8(format_names[c.format]));
        fresh_start();
        set_codetype(c.codetype);
        set_format(c.format);
        put_file("f", c.bytes);
        free_mem(buffer->filename);
        buffer->filename = dup_string(own.c_str());
        Lines lines;
        ASSERT_GT(read("f", &lines), 0);
        install(c.edit(lines));
        ASSERT_TRUE(write("f")) << short_message();
        EXPECT_EQ(shown_bytes(file_bytes("f")), shown_bytes(c.written));
    }
    free_mem(buffer->filename);
    buffer->filename = nullptr;
}

// The missing line end belongs to the buffer's last line: a range that
// stops short of it ends its lines, and so does the buffer once it is no
// longer binary.  The counts leave out the line end not written.
TEST_F(Files, TheOpenEndIsTheLastLinesAndBinarys) {
    set_codetype(CODE_BINARY);
    set_format(FORMAT_UNIX);
    put_file("f", "ab\ncd");
    Lines lines;
    ASSERT_EQ(read("f", &lines), 2);
    install(lines);
    ASSERT_TRUE(write("whole"));
    EXPECT_EQ(file_bytes("whole"), "ab\ncd");
    EXPECT_EQ(short_message(), "\"whole\" [binary,unix] 2/5");
    ASSERT_TRUE(text_write_file(window, path("first").c_str(), buffer->first, buffer->first, false));
    EXPECT_EQ(file_bytes("first"), "ab\n");
    put_file("log", "zz\n");
    ASSERT_TRUE(text_append_file(window, path("log").c_str(), nullptr, nullptr, false));
    EXPECT_EQ(file_bytes("log"), "zz\nab\ncd");
    set_codetype(CODE_MULTIBYTE);
    ASSERT_TRUE(write("text"));
    EXPECT_EQ(file_bytes("text"), "ab\ncd\n");
    set_codetype(CODE_BINARY);
    ASSERT_TRUE(write("again"));
    EXPECT_EQ(file_bytes("again"), "ab\ncd");
}

// Real files round-trip in every format and code type.
TEST_F(Files, RoundTripEveryFormatAndCodeType) {
    const Lines wide = {u"plain", u"", u"caf\u00e9 \u6f22\u5b57", u"\U0001F600 face", u"tab\there"};
    const Lines narrow = {u"plain", u"", u"caf\u00e9 \u00ff", u"tab\there"};
    for (int32_t codetype = 0; codetype < 3; codetype++) {
        for (int32_t format = 0; format < FORMAT_COUNT; format++) {
            const Lines &text = codetype == CODE_BINARY ? narrow : wide;
            fresh_start();
            set_codetype(codetype);
            set_format(format);
            install(text);
            ASSERT_TRUE(write("rt")) << codetype << "/" << format;
            std::string bytes = file_bytes("rt");
            EXPECT_EQ(bytes.compare(0, 2, "\xff\xfe") == 0, codetype == CODE_UNICODE);
            Lines lines;
            ASSERT_EQ(read("rt", &lines), static_cast<int32_t>(text.size()));
            EXPECT_EQ(lines, text) << codetype << "/" << format;
            install(lines);
            ASSERT_TRUE(write("rt2"));
            EXPECT_EQ(file_bytes("rt2"), bytes) << codetype << "/" << format;
        }
    }
}

TEST_F(Files, RoundTripInCodePages) {
    struct {
        int32_t codepage;
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {1252, u"caf\u00e9 \u20ac", "caf\xe9 \x80"},
        {1251, u"\u0416\u0438", "\xc6\xe8"},
        {437, u"\u00c7\u2591", "\x80\xb0"},
        {28605, u"\u20ac", "\xa4"},
        {20866, u"\u0430", "\xc1"},
        {932, u"a\u3042\uff71", "a\x82\xa0\xb1"},
        {936, u"\u6c49", "\xba\xba"},
        {949, u"\ud55c", "\xc7\xd1"},
        {950, u"\u4e2d", "\xa4\xa4"},
        {65001, u"\u00e9\u6f22\U0001F600", "\xc3\xa9\xe6\xbc\xa2\xf0\x9f\x98\x80"},
    };
    set_format(5);
    for (const auto &c : cases) {
        param_store(P_CODEPAGE, c.codepage);
        put_file("cp", c.bytes + "\n");
        Lines lines;
        ASSERT_EQ(read("cp", &lines), 1) << c.codepage;
        EXPECT_EQ(shown(lines[0]), shown(c.text)) << c.codepage;
        install(lines);
        ASSERT_TRUE(write("cp2")) << c.codepage << " " << short_message();
        EXPECT_EQ(file_bytes("cp2"), c.bytes + "\n") << c.codepage;
    }
}

// A single-byte character followed by a lead byte, and characters cut by the
// end of a block, come out whole.
TEST_F(Files, CharactersCutByTheBlockEnd) {
    set_format(5);
    struct {
        int32_t codepage;
        std::string character;
        char16_t unit;
    } cases[] = {{932, "\x82\xa0", u'\u3042'}, {65001, "\xe6\xbc\xa2", u'\u6f22'}, {936, "\xba\xba", u'\u6c49'}};
    for (const auto &c : cases) {
        param_store(P_CODEPAGE, c.codepage);
        for (size_t before : {TEXT_BLOCK - 1, TEXT_BLOCK - 2, TEXT_BLOCK, TEXT_BLOCK + 1}) {
            std::string bytes = std::string(before, 'a') + c.character + "b\n";
            put_file("cut", bytes);
            Lines lines;
            ASSERT_EQ(read("cut", &lines), 1);
            ASSERT_EQ(lines[0].size(), before + 2) << c.codepage << " at " << before;
            EXPECT_EQ(lines[0][before], c.unit) << c.codepage << " at " << before;
            EXPECT_EQ(lines[0][before + 1], u'b');
            install(lines);
            ASSERT_TRUE(write("cut2"));
            EXPECT_EQ(file_bytes("cut2"), bytes);
        }
    }
}

// Four-byte UTF-8 characters are surrogate pairs inside and one character
// again on disk, also when the pair is split between two write blocks.
TEST_F(Files, FourByteCharactersAreSurrogatePairs) {
    set_format(5);
    put_file("emoji", "\xf0\x9f\x98\x80\xf0\x90\x80\x80\n");
    Lines lines;
    ASSERT_EQ(read("emoji", &lines), 1);
    EXPECT_EQ(shown(lines[0]), "<D83D><DE00><D800><DC00>");
    std::u16string line(TEXT_BLOCK - 1, u'x');
    line += u"\U0001F600";
    install({line});
    ASSERT_TRUE(write("split"));
    EXPECT_EQ(file_bytes("split"), std::string(TEXT_BLOCK - 1, 'x') + "\xf0\x9f\x98\x80\n");
}

// Bytes not valid in the code page come back unchanged.
TEST_F(Files, InvalidBytesRoundTrip) {
    set_format(5);
    param_store(P_CODEPAGE, 65001);
    put_file("bad", "a\xff\xc3(\xed\xa0\x80\xc0\xaf\xf0\x9f\x98\n");
    Lines lines;
    ASSERT_EQ(read("bad", &lines), 1);
    EXPECT_EQ(shown(lines[0]), "a<DCFF><DCC3>(<DCED><DCA0><DC80><DCC0><DCAF><DCF0><DC9F><DC98>");
    install(lines);
    ASSERT_TRUE(write("bad2"));
    EXPECT_EQ(file_bytes("bad2"), file_bytes("bad"));

    // A lead byte with no valid partner, in a double-byte page.
    param_store(P_CODEPAGE, 932);
    put_file("lead", "\x81 a\x82\xa0\xff\x82\n");
    ASSERT_EQ(read("lead", &lines), 1);
    EXPECT_EQ(shown(lines[0]), "<DC81> a<3042><DCFF><DC82>");
    install(lines);
    ASSERT_TRUE(write("lead2"));
    EXPECT_EQ(file_bytes("lead2"), file_bytes("lead"));

    // A pair glibc's CP949 takes without giving a character for it.
    param_store(P_CODEPAGE, 949);
    put_file("swallowed", "\xa2\xe8x\xa2\xe6 \xa2\xe8\n");
    ASSERT_EQ(read("swallowed", &lines), 1);
    EXPECT_EQ(shown(lines[0]), "<DCA2><DCE8>x<20AC> <DCA2><DCE8>");
    install(lines);
    ASSERT_TRUE(write("swallowed2"));
    EXPECT_EQ(file_bytes("swallowed2"), file_bytes("swallowed"));

    // Every byte value but NUL, in a pseudo-random file, in several pages.
    // (Not 932 or 950: some of their valid pairs are second spellings of
    // characters that have a first one, and are written back in the first.)
    std::string noise;
    uint32_t seed = 12345;
    for (int i = 0; i < 300000; i++) {
        seed = seed * 1103515245 + 12345;
        char b = static_cast<char>((seed >> 16) & 0xFF);
        noise += b ? b : '\n';
    }
    noise += '\n';
    put_file("noise", noise);
    for (int32_t codepage : {65001, 1252, 1251, 936, 949, 20127, 28591, 866}) {
        param_store(P_CODEPAGE, codepage);
        ASSERT_GT(read("noise", &lines), 0) << codepage;
        install(lines);
        ASSERT_TRUE(write("noise2")) << codepage << " " << short_message();
        std::string got = file_bytes("noise2");
        size_t at = 0;
        while (at < got.size() && at < noise.size() && got[at] == noise[at]) at++;
        char where[64];
        std::snprintf(where, sizeof where, " differs at %zu: %02x %02x %02x %02x", at,
                      at < noise.size() ? static_cast<unsigned char>(noise[at]) : 0u,
                      at + 1 < noise.size() ? static_cast<unsigned char>(noise[at + 1]) : 0u,
                      at < got.size() ? static_cast<unsigned char>(got[at]) : 0u,
                      at + 1 < got.size() ? static_cast<unsigned char>(got[at + 1]) : 0u);
        EXPECT_TRUE(got == noise) << codepage << where;
    }
}

// A character the code page cannot hold leaves file and buffer alone.
TEST_F(Files, UnwritableCharacterIsReported) {
    put_file("f", "old\r\n");
    param_store(P_CODEPAGE, 1252);
    install({u"fine \u00e9", u"\u6f22", u"\u0416"});
    buffer->flags |= BUF_MODIFIED;
    EXPECT_FALSE(write("f"));
    EXPECT_EQ(short_message(), "\"f\" Line 2 cannot be written in code page 1252");
    EXPECT_EQ(file_bytes("f"), "old\r\n");
    EXPECT_NE(buffer->flags & BUF_MODIFIED, 0u);
    EXPECT_EQ(line_next(buffer->first)->text, std::u16string(u"\u6f22"));
    // A lone surrogate has no UTF-8 form either; "unicode" holds everything.
    param_store(P_CODEPAGE, 65001);
    install({u"a", u"b", std::u16string(1, u'\xd800')});
    EXPECT_FALSE(write("f"));
    EXPECT_EQ(short_message(), "\"f\" Line 3 cannot be written in code page 65001");
    set_codetype(CODE_UNICODE);
    EXPECT_TRUE(write("f"));
}

// Long stretches without ASCII are checked and written a part at a time,
// in both ways of writing: a pair among them is still one character where
// a part or a block ends, and a lone half is still none.
TEST_F(Files, PairsInLongStretchesWithoutAscii) {
    set_format(5);
    for (size_t before : {510u, 511u, 512u, 32766u, 32767u}) {
        for (bool twin : {false, true}) {
            std::system(("rm -f '" + dir + "'/*").c_str());
            put_file("f", "old\n");
            if (twin) {
                ASSERT_EQ(link(native("f").c_str(), native("twin").c_str()), 0);
            }
            std::u16string line(before, u'\u00e9');
            install({line + u"\U0001F600" + std::u16string(40000, u'\u00e9')});
            ASSERT_TRUE(write("f")) << before << " " << twin << " " << short_message();
            std::string e;
            for (size_t i = 0; i < before; i++) e += "\xc3\xa9";
            e += "\xf0\x9f\x98\x80";
            for (size_t i = 0; i < 40000; i++) e += "\xc3\xa9";
            EXPECT_EQ(file_bytes("f"), e + "\n");
            install({line + u"\xd83d" + std::u16string(40000, u'\u00e9')});
            EXPECT_FALSE(write("f"));
            EXPECT_EQ(short_message(), "\"f\" Line 1 cannot be written in code page 65001");
            EXPECT_EQ(file_bytes("f"), e + "\n");
        }
    }
}

TEST_F(Files, OpenModesAndGets) {
    put_file("g", std::string(600, 'x') + "\nend");
    EXPECT_EQ(text_open(path("g").c_str(), u"rx", CODE_MULTIBYTE), nullptr);
    EXPECT_EQ(text_open(path("new").c_str(), u"wq", CODE_MULTIBYTE), nullptr);
    EXPECT_FALSE(file_exists(path("new").c_str()));
    EXPECT_EQ(text_open(path("g").c_str(), u"", CODE_MULTIBYTE), nullptr);
    TextFile *f = text_open(path("g").c_str(), u"r", CODE_MULTIBYTE);
    ASSERT_NE(f, nullptr);
    char16_t buf[512];
    buf[0] = u'?';
    // A size of 1 has room for the terminator alone: the result is null, yet the buffer is made an
    // empty string, which the question mark put there before proves.
    EXPECT_EQ(text_gets(buf, 1, f), nullptr);
    EXPECT_EQ(buf[0], 0);
    char16_t *end = text_gets(buf, 512, f);
    // The result points at the terminator, not at the start. A call takes at most 511 characters
    // here, leaving 600 - 511 = 89 and the LF for the next one, 90 in all.
    ASSERT_EQ(end, buf + 511);
    end = text_gets(buf, 512, f);
    ASSERT_EQ(end, buf + 90);
    EXPECT_EQ(buf[89], u'\n');
    text_ungetc(u'E', f);
    text_ungetc(u'Q', f); // the second push replaces the first
    end = text_gets(buf, 512, f);
    ASSERT_EQ(end, buf + 4);
    EXPECT_EQ(std::u16string(buf), u"Qend");
    EXPECT_EQ(text_gets(buf, 512, f), nullptr);
    EXPECT_EQ(text_getc(f), -1);
    EXPECT_EQ(text_close(f), 0);

    f = text_open(path("p").c_str(), u"w", CODE_UNICODE);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(text_puts(u"hi", f), 2);
    EXPECT_EQ(text_putc(u'!', f), u'!');
    EXPECT_EQ(text_close(f), 0);
    // The length is given because the text contains NULs: two bytes of mark and three characters
    // of two bytes make 8.
    EXPECT_EQ(file_bytes("p"), std::string("\xff\xfeh\0i\0!\0", 8));
}

TEST_F(Files, CodePagesAgreeWithTheParameterCheck) {
    for (int32_t codepage : {0,     437,   737,   850,   852,   866,   874,  932,   936,   949,   950,   1250,  1251,
                             1252,  1253,  1254,  1255,  1256,  1257,  1258, 20127, 20866, 21866, 28591, 28592, 28595,
                             28597, 28599, 28603, 28605, 28606, 65001, 1,    2,     99999, 28602, 12345}) {
        // Usable and unusable numbers are mixed, so a code page known to one of the two functions
        // but not the other shows up by number.
        EXPECT_EQ(codepage_usable(codepage), platform_valid_codepage(codepage)) << codepage;
    }
    // Two fixed answers make sure the functions don't agree merely by giving the same reply to
    // everything.
    EXPECT_TRUE(codepage_usable(1252));
    EXPECT_FALSE(codepage_usable(12345));
}

} // namespace

// A write over the file a buffer was read from, of bytes that would not be
// the file's own: a character the code page spells two ways, of which a
// write gives only the one it prefers, a line end of one terminator where
// the format writes two, or NULs the read dropped (the refusal names the
// read that keeps them, where there is one).  Refused with what would
// change, the file left as it was; with ! it is written, and after that the
// buffer and the file agree.
struct SpellingCase {
    const char *what;
    int32_t codepage;
    int32_t format;
    std::string bytes;
    const char *refusal; // after the file name, or nullptr for a plain write
    std::string forced;  // the file after a write with !
};

TEST_F(Files, WritesThatWouldChangeTheBytesWaitForForce) {
    using namespace std::string_literals;
    const char *const spelling = " had second spellings that are not kept: use ! to write anyway";
    const SpellingCase cases[] = {
        {"932, NEC row 13 sign", 932, FORMAT_DOS, "a\x87\x90z\r\n", spelling, "a\x81\xe0z\r\n"},
        {"932, IBM extension kanji", 932, FORMAT_UNIX, "\xfa\x40\xed\x40\n", spelling, "\xfa\x40\xfa\x5c\n"},
        {"950, a second hanzi", 950, FORMAT_DOS, "\xa4\xa4\xa2\xcc\r\n", spelling, "\xa4\xa4\xa4\x51\r\n"},
        {"932, the preferred spelling", 932, FORMAT_DOS, "a\x81\xe0z\x82\xa0\r\n", nullptr, ""},
        {"932, a lead byte alone", 932, FORMAT_DOS, "\x87 \x82\r\n", nullptr, ""},
        {"950, ordinary", 950, FORMAT_DOS, "\xa4\x51\xa4\xa4\r\n", nullptr, ""},
        {"936, ordinary", 936, FORMAT_DOS, "\xba\xba\x80\r\n", nullptr, ""},
        {"949, ordinary", 949, FORMAT_DOS, "\xc7\xd1\xb1\xdb\r\n", nullptr, ""},
        {"dos, a lone LF", 65001, FORMAT_DOS, "a\r\nb\nc\r\n",
         " had 1 line ended by LF alone, not CR LF: use ! to write anyway", "a\r\nb\r\nc\r\n"},
        {"dos, two lone CRs", 65001, FORMAT_DOS, "a\r\nb\rc\rd\r\n",
         " had 2 lines ended by CR alone, not CR LF: use ! to write anyway", "a\r\nb\r\nc\r\nd\r\n"},
        {"tos, a lone LF", 65001, FORMAT_TOS, "a\r\nb\n",
         " had 1 line ended by LF alone, not CR LF: use ! to write anyway", "a\r\nb\r\n"},
        {"dos, both lone", 65001, FORMAT_DOS, "a\r\nb\rc\n",
         " had 1 line ended by LF alone, not CR LF: use ! to write anyway", "a\r\nb\r\nc\r\n"},
        {"dos, CR LF throughout", 65001, FORMAT_DOS, "a\r\n\r\nb\r\n", nullptr, ""},
        {"dos, the first line makes it unix", 65001, FORMAT_DOS, "a\nb\r\nc\n", nullptr, ""},
        {"unix, a CR is text", 65001, FORMAT_UNIX, "a\rb\r\n", nullptr, ""},
        {"NULs, the lossless way named", 65001, FORMAT_UNIX, "a\0b\0\n"s,
         " loses 2 NULs: use ! to write anyway, or :set ct=binary fmt=cstring and :e", "ab\n"},
        {"UTF-16, which binary would not keep", 65001, FORMAT_UNIX,
         "\xff\xfe"
         "a\0\0\0\n\0"s,
         " had 1 null character that is not kept: use ! to write anyway",
         "\xff\xfe"
         "a\0\n\0"s},
    };
    std::u16string own = path("f");
    for (const SpellingCase &c : cases) {
        fresh_start();
        set_format(c.format);
        param_store(P_CODEPAGE, c.codepage);
        put_file("f", c.bytes);
        free_mem(buffer->filename);
        buffer->filename = dup_string(own.c_str());
        Lines lines;
        ASSERT_GT(read("f", &lines), 0) << c.what;
        install(lines);
        if (!c.refusal) {
            EXPECT_TRUE(write("f")) << c.what << ": " << short_message();
            EXPECT_EQ(file_bytes("f"), c.bytes) << c.what;
            continue;
        }
        // Another file is no loss; the file itself waits.
        EXPECT_TRUE(write("g")) << c.what;
        EXPECT_EQ(file_bytes("g"), c.forced) << c.what;
        EXPECT_FALSE(write("f")) << c.what;
        EXPECT_EQ(short_message(), "\"f\"" + std::string(c.refusal)) << c.what;
        EXPECT_EQ(file_bytes("f"), c.bytes) << c.what;
        EXPECT_TRUE(write("f", true)) << c.what;
        EXPECT_EQ(file_bytes("f"), c.forced) << c.what;
        EXPECT_TRUE(write("f")) << c.what << ": " << short_message();
    }
    free_mem(buffer->filename);
    buffer->filename = nullptr;
}
