// The file, buffer and window commands called directly: the argument list,
// editing and the alternate file, writing and its failures, closing windows
// and their heirs, line ranges, comparing windows and command files.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "console/console.h"
#include "console/unicode.h"
#include "core/input.h"
#include "core/startup.h"
#include "display/driver.h"
#include "display/message.h"
#include "display/windows.h"
#include "ex/ex.h"
#include "files/format.h"
#include "params/params.h"
#include "tests/harness/memconsole.h"
#include "tests/harness/screen_setup.h"
#include "tests/unit/window_fixture.h"
#include "text/model.h"
#include "undo/undo.h"
#include "undo/yank.h"

namespace {

// The window fixture's screen, with an empty buffer of its own; the buffers
// the commands open are freed with the windows that show them.
class ExCommands : public WindowTest {
  protected:
    // Each test runs inside a fresh temporary directory, so short relative names such as "f"
    // cannot meet files of another test. The old directory is saved before the change, because
    // TearDown has to go back to it.
    void SetUp() override {
        char tmpl[] = "/tmp/qom-ex-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_EQ(getcwd(old_dir, sizeof old_dir), old_dir);
        ASSERT_EQ(chdir(tmpl), 0);
        open_screen(24, 60);
    }

    // Hides the fixture's function of the same name and calls it first, since the window must
    // exist before a buffer can be attached to it. The global current_buffer and the window's own
    // buffer have to name the same object, so both are set here. Tests call this again after
    // close_screen to get a screen of another size.
    void open_screen(int rows, int columns) {
        WindowTest::open_screen(rows, columns);
        param_store(P_CODEPAGE, 65001);
        current_buffer = new_buffer();
        attach_buffer(current_window, current_buffer);
    }

    void TearDown() override {
        close_screen();
        reset_editor_state();
        EXPECT_EQ(chdir(old_dir), 0);
        std::system(("chmod -R u+w '" + dir + "'; rm -rf '" + dir + "'").c_str());
    }

    // Every window and each buffer once.
    void close_screen() { close_all_windows(); }

    // The names and the array that holds them are separate allocations. Resetting the list to null
    // and zero keeps a second call from freeing them again.
    void free_args() {
        for (int i = 0; i < argument_list.count; i++) free_mem(argument_list.names[i]);
        free_mem(argument_list.names);
        argument_list = {nullptr, 0, 0};
    }

    static std::string message(Window *w = nullptr) { return message_of(w); }
    static std::string lines(Buffer *b = nullptr) { return joined_lines(b); }
    static Line *line(uint32_t n) { return line_at(current_buffer, n); }
    // The names in the current folder, hidden ones too, sorted.
    static std::string entries() { return folder_entries("."); }

    // An empty name is passed on as a null pointer, the form of the command typed without an
    // argument. The converted name is a temporary that lives until the call returns.
    bool edit(const std::string &name, bool bang = false) {
        return ex_edit(current_window, bang, name.empty() ? nullptr : u16(name).c_str());
    }

    // All strings are stored before any pointer to them is taken, because a growing vector may
    // move its strings and leave earlier pointers dangling. Storage and pointers both end with
    // this function, so the argument list can only keep names of its own, which free_args
    // releases.
    void set_args(const std::vector<std::string> &names) {
        std::vector<std::u16string> storage;
        for (const auto &n : names) storage.push_back(u16(n));
        std::vector<char16_t *> words;
        for (auto &s : storage) words.push_back(s.data());
        ex_next(current_window, static_cast<int>(words.size()), words.data(), false);
    }

    std::string dir;
    // A working directory whose path does not fit here makes getcwd return null, and the assertion
    // in SetUp then stops the test.
    char old_dir[4096];
};

// The message ends in lines and bytes: two lines of three letters, each with a carriage return and
// a newline, make 2/10. The carriage returns are counted but do not appear in the text.
TEST_F(ExCommands, EditReadsTheFileAndNamesItsFormat) {
    put_file("f", "one\r\ntwo\r\n");
    EXPECT_TRUE(edit("f"));
    EXPECT_EQ(lines(), "one|two");
    EXPECT_EQ(message(), "\"f\" [multibyte,dos] 2/10");
    EXPECT_FALSE(current_buffer->flags & BUF_MODIFIED);
}

TEST_F(ExCommands, EditOfAMissingFileKeepsTheNameOfTheNewFile) {
    EXPECT_FALSE(edit("new"));
    EXPECT_EQ(utf8(current_buffer->filename), "new");
    EXPECT_EQ(lines(), "");
    EXPECT_EQ(message(), "\"new\" [New file] [multibyte,unix]");
}

// A refusal must leave both the text and the name alone; only the forced edit replaces them.
TEST_F(ExCommands, EditRefusesAModifiedBufferWithoutBang) {
    put_file("f", "one\n");
    put_file("g", "gee\n");
    edit("f");
    current_buffer->flags |= BUF_MODIFIED;
    EXPECT_FALSE(edit("g"));
    EXPECT_EQ(message(), "No write since last change (use ! to override)");
    EXPECT_EQ(utf8(current_buffer->filename), "f");
    EXPECT_TRUE(edit("g", true));
    EXPECT_EQ(lines(), "gee");
}

TEST_F(ExCommands, EditOfTheSameFileDoesNothingUnlessForcedWhileModified) {
    put_file("f", "one\n");
    edit("f");
    // The text is emptied behind the editor's back, without setting the modified flag, so a second
    // reading of the file would show itself by bringing "one" back.
    wstr_copy(current_buffer->first->text, u"");
    EXPECT_TRUE(edit("f"));
    EXPECT_EQ(lines(), ""); // not read again
    // With the flag set and the edit forced, the same name is read again, which restores the text
    // and clears the flag.
    current_buffer->flags |= BUF_MODIFIED;
    EXPECT_TRUE(edit("f", true));
    EXPECT_EQ(lines(), "one");
    EXPECT_FALSE(current_buffer->flags & BUF_MODIFIED);
}

TEST_F(ExCommands, EditWithoutAName) {
    EXPECT_FALSE(edit(""));
    EXPECT_EQ(message(), "No filename");
}

TEST_F(ExCommands, AlternateFileRemembersTheLineAndCtrlCaretOpensIt) {
    put_file("f", "1\n2\n3\n4\n5\n");
    put_file("g", "gee\n");
    edit("f");
    set_cursor(current_window, line(4), 0);
    edit("g");
    ASSERT_NE(alternate_file.name, nullptr);
    EXPECT_EQ(utf8(alternate_file.name), "f");
    EXPECT_EQ(alternate_file.line, 4u);
    Window *old = current_window;
    ex_edit_alternate(old);
    ASSERT_NE(current_window, old);
    EXPECT_EQ(window_count, 2);
    EXPECT_EQ(lines(), "1|2|3|4|5");
    EXPECT_EQ(line_number(current_window->cursor->line), 4u);
    EXPECT_EQ(lines(old->buffer), "gee");
}

TEST_F(ExCommands, NoAlternateFile) {
    ex_edit_alternate(current_window);
    EXPECT_EQ(message(), "No alternate file to edit");
    EXPECT_EQ(window_count, 1);
}

// A file without a write bit is read only, for the superuser too; forced,
// the write is tried, and goes through if the system lets it (as it lets
// the superuser) or says why not.
TEST_F(ExCommands, ReadOnlyFileIsMarkedAndAForcedWriteIsTried) {
    for (mode_t mode : {0444, 0000}) {
        unlink("ro");
        put_file("ro", "keep\n");
        chmod("ro", mode);
        bool allowed = system_lets_write("ro");
        if (mode == 0000 && !allowed) continue; // nor read
        edit("ro");
        EXPECT_EQ(message(), "\"ro\" [multibyte,unix] [Read only] 1/5") << mode;
        EXPECT_TRUE(current_buffer->flags & BUF_READONLY);
        ASSERT_TRUE(begin_command(current_window));
        replace_text(current_window, current_buffer->first, 0, 4, u"kept");
        end_command(current_window);
        EXPECT_FALSE(ex_write(current_window, nullptr, nullptr, nullptr, false));
        EXPECT_EQ(message(), "\"ro\" File is read only") << mode;
        EXPECT_EQ(ex_write(current_window, nullptr, nullptr, nullptr, true), allowed) << mode;
        EXPECT_EQ(message(), allowed ? "\"ro\" [multibyte,unix] 1/5" : "\"ro\" Permission denied") << mode;
        EXPECT_EQ(static_cast<bool>(current_buffer->flags & BUF_MODIFIED), !allowed) << mode;
        EXPECT_EQ(lines(), "kept");
        struct stat st;
        ASSERT_EQ(stat("ro", &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode) << "the bits stay";
        EXPECT_EQ(file_bytes("ro"), allowed ? "kept\n" : "keep\n") << mode;
        edit("other", true);
    }
}

TEST_F(ExCommands, NewFileAfterAReadOnlyOneCanBeWritten) {
    put_file("ro", "keep\n");
    chmod("ro", 0444);
    edit("ro");
    edit("fresh");
    EXPECT_FALSE(current_buffer->flags & BUF_READONLY);
    EXPECT_TRUE(ex_write(current_window, nullptr, nullptr, nullptr, false));
    EXPECT_EQ(file_bytes("fresh"), "");
}

TEST_F(ExCommands, WriteKeepsTheBytesAndARangeWritesOnlyItsLines) {
    put_file("f", "a\r\nb\r\nc\r\n");
    edit("f");
    current_buffer->flags |= BUF_MODIFIED;
    // Null for both ends of the range means the whole buffer. Such a write clears the modified
    // flag even under another name: three lines of three bytes give 3/9.
    EXPECT_TRUE(ex_write(current_window, u"copy", nullptr, nullptr, false));
    EXPECT_EQ(file_bytes("copy"), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(message(), "\"copy\" [multibyte,dos] 3/9");
    EXPECT_FALSE(current_buffer->flags & BUF_MODIFIED);
    current_buffer->flags |= BUF_MODIFIED;
    EXPECT_TRUE(ex_write(current_window, u"part", line(2), line(3), false));
    EXPECT_EQ(file_bytes("part"), "b\r\nc\r\n");
    EXPECT_TRUE(current_buffer->flags & BUF_MODIFIED);
}

TEST_F(ExCommands, WriteWithoutAnyName) {
    EXPECT_FALSE(ex_write(current_window, nullptr, nullptr, nullptr, false));
    EXPECT_EQ(message(), "No output file");
}

// A full disk fails inside the file layer, which names the cause.
TEST_F(ExCommands, AFullDiskSaysTheWriteFailedAndKeepsTheBuffer) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    std::string big(200000, 'x');
    put_file("f", big + "\n");
    edit("f");
    current_buffer->flags |= BUF_MODIFIED;
    EXPECT_FALSE(ex_write(current_window, u"/dev/full", nullptr, nullptr, false));
    ASSERT_NE(current_buffer->preserve_name, nullptr);
    EXPECT_EQ(message(),
              "\"/dev/full\" No space left on device; the text is safe in " + utf8(current_buffer->preserve_name));
    EXPECT_TRUE(current_buffer->flags & BUF_MODIFIED);
    EXPECT_EQ(lines().size(), big.size());
}

// The same for a file that is replaced whole, failing part way (at the
// limit on a file's size, which fails a write as a full disk does): the old
// file stays byte for byte, and nothing is left beside it.
TEST_F(ExCommands, AWriteThatFailsPartWayLeavesTheOldFileAndNothingBesideIt) {
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    if (old_limit.rlim_max != RLIM_INFINITY && old_limit.rlim_max < 100000) GTEST_SKIP() << "file size limit";
    put_file("f", "old\n");
    put_file("big", std::string(200000, 'x') + "\n");
    edit("f");
    ex_read(current_window, u"big", line(1));
    ASSERT_TRUE(current_buffer->flags & BUF_MODIFIED);
    struct rlimit limit = {100000, old_limit.rlim_max};
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    bool written = ex_write(current_window, nullptr, nullptr, nullptr, false);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(written);
    EXPECT_EQ(message(), "\"f\" File too large");
    EXPECT_EQ(file_bytes("f"), "old\n");
    EXPECT_EQ(entries(), "big|f");
    EXPECT_TRUE(current_buffer->flags & BUF_MODIFIED);
    EXPECT_EQ(lines(), "old|" + std::string(200000, 'x'));
}

// Lines added to the end of a file that stop part way at the limit are
// taken back: the file ends where it did, in any code type (the mark that
// starts an empty unicode file goes too), or is not there when it was not.
TEST_F(ExCommands, AnAppendThatFailsPartWayLeavesTheFileAsItWas) {
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    if (old_limit.rlim_max != RLIM_INFINITY && old_limit.rlim_max < 100000) GTEST_SKIP() << "file size limit";
    struct Case {
        const char *codetype;
        const char *old; // null: no file there yet
    };
    const Case cases[] = {{"multibyte", "old\n"}, {"unicode", ""}, {"unicode", nullptr}};
    for (const Case &c : cases) {
        unlink("g");
        if (c.old) put_file("g", c.old);
        put_file("big", std::string(200000, 'x') + "\n");
        edit("big");
        std::u16string setting = u"ct=" + u16(c.codetype);
        ASSERT_TRUE(param_set_word(current_window, setting.data(), true)) << c.codetype;
        struct rlimit limit = {100000, old_limit.rlim_max};
        void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        bool written = text_append_file(current_window, u"g", nullptr, nullptr, false);
        setrlimit(RLIMIT_FSIZE, &old_limit);
        signal(SIGXFSZ, old_handler);
        EXPECT_FALSE(written) << c.codetype;
        EXPECT_EQ(message(), "\"g\" File too large") << c.codetype;
        if (c.old) {
            EXPECT_EQ(file_bytes("g"), c.old) << c.codetype;
        } else {
            EXPECT_EQ(entries(), "big") << "the file the append made is gone";
        }
    }
}

TEST_F(ExCommands, XitDoesNotLeaveWhenTheWriteFails) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    put_file("f", "one\n");
    edit("f");
    free_mem(current_buffer->filename);
    current_buffer->filename = dup_string(u"/dev/full");
    current_buffer->flags |= BUF_MODIFIED;
    ex_xit(current_window); // leaving would end this test program
    ASSERT_NE(current_buffer->preserve_name, nullptr);
    EXPECT_EQ(message(),
              "\"/dev/full\" No space left on device; the text is safe in " + utf8(current_buffer->preserve_name));
    EXPECT_TRUE(current_buffer->flags & BUF_MODIFIED);
}

// The buffer made by SetUp has no name, so the write inside the command has no target, and the
// command must return instead of leaving.
TEST_F(ExCommands, XitOfAnUnnamedModifiedBuffer) {
    current_buffer->flags |= BUF_MODIFIED;
    ex_xit(current_window);
    EXPECT_EQ(message(), "No output file");
}

TEST_F(ExCommands, ReadInsertsAfterTheLineOrBeforeTheFirst) {
    put_file("f", "1\n2\n");
    put_file("r", "x\ny\n");
    edit("f");
    ex_read(current_window, u"r", line(1));
    EXPECT_EQ(lines(), "1|x|y|2");
    EXPECT_EQ(line_number(current_window->cursor->line), 2u);
    EXPECT_TRUE(current_buffer->flags & BUF_MODIFIED);
    ex_read(current_window, u"r", current_buffer->head);
    EXPECT_EQ(lines(), "x|y|1|x|y|2");
    ex_read(current_window, u"missing", line(1));
    EXPECT_EQ(message(), "\"missing\" No such file [multibyte,unix]");
    EXPECT_EQ(lines(), "x|y|1|x|y|2");
}

TEST_F(ExCommands, ArgumentListWalksAndCountsWhatIsLeft) {
    put_file("f", "f\n");
    put_file("g", "g\n");
    put_file("h", "h\n");
    // A limit of one window makes each step replace the text in the same window, so lines() and
    // message() follow the walk. The number left is the count less the current index less one: 3 -
    // 0 - 1 = 2 at the start, then 1, then 0, where ex_more_files returns false.
    param_store(P_AUTOSPLIT, 1);
    set_args({"f", "g", "h"});
    EXPECT_EQ(lines(), "f");
    EXPECT_TRUE(ex_more_files());
    EXPECT_EQ(message(), "2 more files to edit");
    ex_args(current_window);
    EXPECT_EQ(message(), "[f] g h ");
    ex_next(current_window, 0, nullptr, false);
    EXPECT_EQ(lines(), "g");
    EXPECT_TRUE(ex_more_files());
    EXPECT_EQ(message(), "1 more file to edit");
    ex_args(current_window);
    EXPECT_EQ(message(), "f [g] h ");
    // A refused step must not advance the index. It stays at 1, so the forced step that follows
    // reaches "h" and does not skip it.
    current_buffer->flags |= BUF_MODIFIED;
    ex_next(current_window, 0, nullptr, false);
    EXPECT_EQ(message(), "No write since last change (use ! to override)");
    EXPECT_EQ(argument_list.current, 1);
    ex_next(current_window, 0, nullptr, true);
    EXPECT_EQ(lines(), "h");
    EXPECT_FALSE(ex_more_files());
    ex_next(current_window, 0, nullptr, false);
    EXPECT_EQ(message(), "No more files");
    ex_rewind(current_window, false);
    EXPECT_EQ(lines(), "f");
    EXPECT_EQ(argument_list.current, 0);
}

TEST_F(ExCommands, ArgsWithoutNamesAndCutToTheWindowsWidth) {
    ex_args(current_window);
    EXPECT_EQ(message(), "No files");
    param_store(P_AUTOSPLIT, 1);
    set_args({std::string(50, 'a'), "bbbbbbbbbb", "c"});
    ex_args(current_window);
    // The window is 60 columns wide. The brackets, the 50 letters and the space take 53 of them,
    // which leaves room for 7 of the 10 b's and none for "c".
    EXPECT_EQ(message(), "[" + std::string(50, 'a') + "] bbbbbbb");
}

TEST_F(ExCommands, RewindWithOneNameDoesNothing) {
    put_file("f", "f\n");
    set_args({"f"});
    // The cursor is moved and the message cleared first, so that reading the file again would be
    // noticed by either one changing.
    set_cursor(current_window, current_buffer->first, 1);
    gs_clear(&current_window->message);
    ex_rewind(current_window, false);
    EXPECT_EQ(message(), "");
    EXPECT_EQ(current_window->cursor->index, 1);
}

TEST_F(ExCommands, AutosplitOpensWindowsForTheNextNames) {
    for (const char *n : {"f", "g", "h"}) put_file(n, std::string(n) + "\n");
    // With a limit of three, one command opens all three names and leaves the index on the last,
    // 2. The windows run down the screen in list order, and the last one opened is current.
    param_store(P_AUTOSPLIT, 3);
    set_args({"f", "g", "h"});
    EXPECT_EQ(window_count, 3);
    EXPECT_EQ(argument_list.current, 2);
    Window *top = current_window;
    while (top->prev) top = top->prev;
    EXPECT_EQ(lines(top->buffer), "f");
    EXPECT_EQ(lines(top->next->buffer), "g");
    EXPECT_EQ(lines(top->next->next->buffer), "h");
    EXPECT_EQ(current_window, top->next->next);
}

TEST_F(ExCommands, NewBufferNeedsSixRows) {
    // The screen is replaced within the test, so window pointers taken before this do not survive.
    // Five rows are refused and six are enough, which gives the new window three.
    close_screen();
    open_screen(5, 40);
    EXPECT_FALSE(ex_new_buffer(current_window, nullptr));
    EXPECT_EQ(message(), "Not enough room!");
    EXPECT_EQ(window_count, 1);
    close_screen();
    open_screen(6, 40);
    EXPECT_TRUE(ex_new_buffer(current_window, nullptr));
    EXPECT_EQ(window_count, 2);
    EXPECT_EQ(current_buffer->filename, nullptr);
    EXPECT_EQ(current_window->rows, 3u);
}

TEST_F(ExCommands, SplitShowsTheSameBufferAndRefusesSmallWindows) {
    put_file("f", "1\n2\n");
    edit("f");
    Window *old = current_window;
    ex_split(old);
    ASSERT_EQ(window_count, 2);
    // Both windows share one buffer, and its nwindows count rises to 2. The 24 rows are halved, so
    // the new window, which becomes current, starts at row 12.
    EXPECT_EQ(current_window->buffer, old->buffer);
    EXPECT_EQ(current_buffer->nwindows, 2);
    EXPECT_EQ(current_window->first_row, 12);
    close_screen();
    open_screen(3, 40);
    ex_split(current_window);
    EXPECT_EQ(message(), "No more windows!");
    EXPECT_EQ(window_count, 1);
}

// Three windows of 8 rows; the middle one goes to the smaller neighbour.
TEST_F(ExCommands, CloseGivesTheRowsToTheSmallerNeighbour) {
    put_file("f", "f\n");
    edit("f");
    Window *top = current_window;
    ex_split(top);
    Window *bottom = current_window;
    // The first split cuts 24 rows into 12 and 12, and this one cuts the top 12 into 6 and 6. The
    // new window goes directly below the one being split, so it lies between top and bottom.
    ex_split(top);
    Window *middle = current_window;
    // top 6 rows (0-5), middle 6 (6-11), bottom 12 (12-23)
    ASSERT_EQ(top->rows, 6u);
    ASSERT_EQ(middle->first_row, 6);
    ASSERT_EQ(bottom->rows, 12u);
    // The neighbours have 6 and 12 rows, so the top one inherits: 6 + 6 = 12, rows 0 to 11, and it
    // becomes current. When it is closed in turn, the bottom window is the only heir; it must move
    // up to row 0 as well as grow to 24.
    ex_close(middle, false);
    EXPECT_EQ(window_count, 2);
    EXPECT_EQ(current_window, top);
    EXPECT_EQ(top->first_row, 0);
    EXPECT_EQ(top->rows, 12u);
    EXPECT_EQ(top->last_row, 11);
    EXPECT_EQ(current_buffer->nwindows, 2);
    ex_close(top, false);
    EXPECT_EQ(current_window, bottom);
    EXPECT_EQ(bottom->first_row, 0);
    EXPECT_EQ(bottom->rows, 24u);
}

TEST_F(ExCommands, ClosingAModifiedBuffersLastWindowIsRefused) {
    put_file("f", "f\n");
    edit("f");
    current_buffer->flags |= BUF_MODIFIED;
    ex_split(current_window); // two windows on one buffer: closing one is fine
    ex_close(current_window, false);
    EXPECT_EQ(window_count, 1);
    // A second window with another buffer is opened so that closing the first would not be closing
    // the last window. The refusal then comes only from the modified buffer, which no other window
    // shows.
    ex_new_buffer(current_window, nullptr);
    Window *other = current_window;
    // The window is switched by hand, so current_buffer has to be changed along with it.
    current_window = other->prev;
    current_buffer = current_window->buffer;
    ex_close(current_window, false);
    EXPECT_EQ(message(), "No write since last change (use ! to override)");
    EXPECT_EQ(window_count, 2);
    // Forcing the close drops the changes, but the file's name is kept as the alternate file.
    ex_close(current_window, true);
    EXPECT_EQ(window_count, 1);
    EXPECT_EQ(current_window, other);
    ASSERT_NE(alternate_file.name, nullptr);
    EXPECT_EQ(utf8(alternate_file.name), "f");
}

TEST_F(ExCommands, CloseOfTheLastWindowWithFilesLeft) {
    param_store(P_AUTOSPLIT, 1);
    set_args({"f", "g"});
    // The list has 2 - 0 - 1 = 1 name left, so closing the only window is turned down with a
    // message. Neither file exists, which does not matter to the count.
    ex_close(current_window, false);
    EXPECT_EQ(message(), "1 more file to edit");
    EXPECT_EQ(window_count, 1);
}

struct LineOpCase {
    char16_t op;
    uint32_t first, last, destination; // 0: the head; 99: none
    const char *text;
    // An empty message stands for success; only then is the yank buffer checked as well.
    const char *message;
};

TEST_F(ExCommands, LineOperationsAndTheirYankBuffer) {
    const LineOpCase cases[] = {
        {u'm', 3, 5, 4, "1|2|3|4|5|6", "Source conflicts with destination of move"},
        {u'm', 3, 5, 5, "1|2|3|4|5|6", "Source conflicts with destination of move"},
        {u'm', 3, 5, 3, "1|2|3|4|5|6", "Source conflicts with destination of move"},
        {u'm', 3, 5, 2, "1|2|3|4|5|6", ""},
        {u'm', 3, 5, 6, "1|2|6|3|4|5", ""},
        {u'm', 3, 5, 0, "3|4|5|1|2|6", ""},
        {u'm', 3, 5, 99, "1|2|3|4|5|6", "No destination specified"},
        {u'c', 3, 5, 99, "1|2|3|4|5|6", "No destination specified"},
        {u'c', 1, 2, 6, "1|2|3|4|5|6|1|2", ""},
        {u't', 2, 2, 0, "2|1|2|3|4|5|6", ""},
        {u'd', 2, 4, 99, "1|5|6", ""},
        {u'y', 2, 4, 99, "1|2|3|4|5|6", ""},
    };
    for (const LineOpCase &c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.op)) + " " + std::to_string(c.first) + "," +
                     std::to_string(c.last) + " " + std::to_string(c.destination));
        put_file("six", "1\n2\n3\n4\n5\n6\n");
        edit("six", true);
        gs_clear(&current_window->message);
        Line *dest = c.destination == 99 ? nullptr : c.destination == 0 ? current_buffer->head : line(c.destination);
        ex_line_op(c.op, line(c.first), line(c.last), dest);
        EXPECT_EQ(lines(), c.text);
        EXPECT_EQ(message(), c.message);
        if (*c.message) continue;
        YankBuffer *y = yank_lookup(u'@');
        ASSERT_EQ(y->type, YANK_LINES);
        std::string yanked;
        for (Line *l = y->lines; l; l = line_next(l)) {
            if (!yanked.empty()) yanked += '|';
            yanked += utf8(l->text);
        }
        std::string expected;
        for (uint32_t n = c.first; n <= c.last; n++) {
            if (!expected.empty()) expected += '|';
            expected += std::to_string(n);
        }
        EXPECT_EQ(yanked, expected);
    }
}

TEST_F(ExCommands, ShowLineNumber) {
    put_file("f", "1\n2\n3\n");
    edit("f");
    ex_show_line_number(current_window, line(3));
    EXPECT_EQ(message(), "Line 3");
    // A null line stands for the cursor's line, which is still the first after the edit.
    ex_show_line_number(current_window, nullptr);
    EXPECT_EQ(message(), "Line 1");
}

TEST_F(ExCommands, CompareStopsAtTheFirstDifference) {
    put_file("a", "same\nline two\nend\n");
    put_file("b", "same\nline twX\nend\n");
    edit("a");
    Window *first = current_window;
    ex_new_buffer(first, u"b");
    Window *second = current_window;
    current_window = first;
    current_buffer = first->buffer;
    ex_compare();
    EXPECT_EQ(line_number(first->cursor->line), 2u);
    EXPECT_EQ(first->cursor->index, 7);
    EXPECT_EQ(line_number(second->cursor->line), 2u);
    EXPECT_EQ(second->cursor->index, 7);
}

TEST_F(ExCommands, CompareOfIdenticalTextsEndsOnTheLastCharacter) {
    put_file("a", "xy\nz\n");
    put_file("b", "xy\nz\n");
    edit("a");
    Window *first = current_window;
    ex_new_buffer(first, u"b");
    current_window = first;
    current_buffer = first->buffer;
    ex_compare();
    EXPECT_EQ(line_number(first->cursor->line), 2u);
    EXPECT_EQ(first->cursor->index, 0);
}

TEST_F(ExCommands, CompareNeedsAnotherBuffer) {
    ex_compare();
    EXPECT_EQ(message(), "No other buffers to compare");
    // A split gives a second window on the same buffer, so there is now a window to compare with
    // but no other text, and the message changes.
    ex_split(current_window);
    ex_compare();
    EXPECT_EQ(message(), "Next window has same buffer");
}

TEST_F(ExCommands, ShellWithoutAShell) {
    // The parameter takes numbers as well as strings elsewhere, so the cast gives the null the
    // type of a string value.
    param_store(P_SHELL, static_cast<const char16_t *>(nullptr));
    ex_shell_command(current_window, u"true");
    EXPECT_EQ(message(), "SHELL variable not set");
    ex_shell(current_window);
    EXPECT_EQ(message(), "SHELL variable not set");
}

// The command reaches the shell as typed, quotes and all, and the console is
// given back around it.
TEST_F(ExCommands, ShellCommandRunsWithTheConsoleGivenBack) {
    param_store(P_SHELL, u"/bin/sh");
    // Output from before the command is dropped, so the text checked below holds only what was
    // written around it. The shell's own output goes to a file through the redirection.
    mem_screen->stdout_length = 0;
    ex_shell_command(current_window, u"printf '%s' \"it's\" > out");
    EXPECT_EQ(file_bytes("out"), "it's");
    EXPECT_EQ(mem_utf8(mem_screen->stdout_text, mem_screen->stdout_length), "[Hit return to continue] ");
    EXPECT_TRUE(mem_screen->active);
}

// LF, CR LF and a CR alone each end a command, and the last one runs
// without an end.  A ^V keeps a CR in its command.
TEST_F(ExCommands, SourceRunsEveryLineWhateverEndsIt) {
    EXPECT_FALSE(ex_source(true, u"nothing"));
    EXPECT_EQ(message(), "Can't open \"nothing\"");
    gs_clear(&current_window->message);
    EXPECT_FALSE(ex_source(false, u"nothing"));
    EXPECT_EQ(message(), "");
    struct {
        const char *bytes;
        int32_t tabstop, shiftwidth, autoindent;
    } cases[] = {
        {"set ts=3\nset sw=5\nset ai\n", 3, 5, 1},   {"set ts=3\r\nset sw=5\r\nset ai", 3, 5, 1},
        {"set ts=3\rset sw=5\rset ai", 3, 5, 1},     {"\n\r\n\rset ts=3\n\nset sw=5", 3, 5, 0},
        {"set ts=3\x16\rset sw=5\nset ai", 8, 8, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        param_init();
        put_file("cmds", c.bytes);
        EXPECT_TRUE(ex_source(true, u"cmds"));
        EXPECT_EQ(param_value(P_TABSTOP), c.tabstop);
        EXPECT_EQ(param_value(P_SHIFTWIDTH), c.shiftwidth);
        EXPECT_EQ(param_value(P_AUTOINDENT), c.autoindent);
    }
}

// Whatever failed, the good lines still run, and once the file is done the
// first failure is shown with the line it is on (a CR LF ends one line),
// and the number of the others.
TEST_F(ExCommands, SourceShowsItsFirstFailureWithItsLine) {
    struct {
        const char *bytes;
        const char *message;
        int beeps;
    } cases[] = {
        {"set sw=5\nbogus\nset ts=3", "\"c\" line 2: Unrecognized command", 1},
        {"set ts=3\r\n\r\nset sw=5x\r\nset sw=5\r\n", "\"c\" line 3: Invalid numeric parameter", 1},
        {"set ts=3\rset nosuch\rfrob\rset sw=5", "\"c\" line 2: No such parameter (and 1 more)", 1},
        {"set ts=3\nmap x\n0d\nset sw=5\n", "\"c\" line 2: Wrong number of arguments to map (and 1 more)", 1},
        {"set ts=3\nso inner\nset sw=5\n", "\"inner\" line 2: Ambiguous command (and 1 more)", 1},
        {"set ts=3\nset sw=5\n", "", 0},
    };
    put_file("inner", "set ai\nma\nset cp=12345\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        param_init();
        put_file("c", c.bytes);
        show_message(current_window, u"");
        int beeps = mem_screen->beeps;
        EXPECT_TRUE(ex_source(false, u"c"));
        EXPECT_EQ(message(), c.message);
        EXPECT_EQ(row(current_window->last_row), c.message);
        EXPECT_EQ(mem_screen->beeps - beeps, c.beeps);
        EXPECT_EQ(param_value(P_TABSTOP), 3);
        EXPECT_EQ(param_value(P_SHIFTWIDTH), 5);
    }
}

// "%" or "#" with no name behind it refuses every command that puts names
// in: nothing is read, written, run or renamed, and no file "#" appears.
TEST_F(ExCommands, ASignWithoutItsNameRefusesTheCommand) {
    param_store(P_SHELL, u"/bin/sh");
    put_file("f", "one\n");
    put_file("cmds", "d\n");
    const char *const no_alternate = "No alternate file name to substitute for #";
    const char *const no_current = "No current file name to substitute for %";
    struct {
        bool named; // the buffer holds f
        const char16_t *command;
        const char *message;
    } cases[] = {
        {true, u"e #", no_alternate},        {true, u"e! #", no_alternate},
        {true, u"r #", no_alternate},        {true, u"0r #", no_alternate},
        {true, u"w #", no_alternate},        {true, u"w! #", no_alternate},
        {true, u"wq #", no_alternate},       {true, u"w >> #", no_alternate},
        {true, u"n #", no_alternate},        {true, u"f #", no_alternate},
        {true, u"so #", no_alternate},       {true, u"cd #", no_alternate},
        {true, u"buffer #", no_alternate},   {true, u"visual #", no_alternate},
        {true, u"echo #", no_alternate},     {true, u"!echo # > out", no_alternate},
        {true, u"r !echo #", no_alternate},  {true, u"w !cat > #", no_alternate},
        {true, u"1,1!echo #", no_alternate}, {false, u"e %", no_current},
        {false, u"w %.bak", no_current},     {false, u"r %", no_current},
        {false, u"f %", no_current},         {false, u"!echo % > out", no_current},
        {false, u"echo 100%", no_current},
    };
    char here[4096];
    ASSERT_EQ(getcwd(here, sizeof here), here);
    for (const auto &c : cases) {
        SCOPED_TRACE(utf8(c.command));
        ASSERT_TRUE(edit(c.named ? "f" : "cmds", true));
        if (!c.named) {
            free_mem(current_buffer->filename);
            current_buffer->filename = nullptr;
        }
        free_mem(alternate_file.name);
        alternate_file.name = nullptr;
        std::string before = entries();
        int beeps = mem_screen->beeps;
        ex_execute(c.command, true);
        EXPECT_EQ(message(), c.message);
        EXPECT_EQ(mem_screen->beeps, beeps + 1);
        EXPECT_EQ(entries(), before);
        EXPECT_EQ(lines(), c.named ? "one" : "d");
        EXPECT_EQ(utf8(current_buffer->filename), c.named ? "f" : "<none>");
        EXPECT_EQ(window_count, 1);
        char now[4096];
        EXPECT_EQ(std::string(getcwd(now, sizeof now)), here);
    }
    EXPECT_EQ(file_bytes("f"), "one\n");
}

TEST_F(ExCommands, HelpOpensItsFileInAWindowThatCannotBeChanged) {
    put_file("qom.hlp", "help text\n");
    // The help file's name comes from a parameter, and a relative one is found in the test's own
    // directory.
    param_store(P_HELPFILE, u"qom.hlp");
    ex_help(current_window);
    ASSERT_EQ(window_count, 2);
    EXPECT_EQ(lines(), "help text");
    EXPECT_TRUE(current_buffer->flags & BUF_NOEDIT);
    EXPECT_TRUE(current_buffer->flags & BUF_READONLY);
}

} // namespace
