// The order of the calls that write a file in place: its text written,
// then put on the disk, then the file closed, and only then the preserve
// copy (made first, itself complete and on the disk before it took its
// name) removed.  A failure at any of those steps keeps the copy, and the
// message says where it is.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "ex/ex.h"
#include "params/params.h"
#include "tests/calls/record.h"
#include "tests/unit/window_fixture.h"
#include "undo/undo.h"

namespace {

class WriteInPlace : public WindowTest {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qom-calls-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        char resolved[PATH_MAX];
        ASSERT_NE(realpath(tmpl, resolved), nullptr);
        dir = resolved;
        ASSERT_EQ(getcwd(old_dir, sizeof old_dir), old_dir);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        ASSERT_EQ(mkdir((dir + "/home").c_str(), 0700), 0);
        const char *home = getenv("HOME");
        had_home = home != nullptr;
        if (home) old_home = home;
        setenv("HOME", (dir + "/home").c_str(), 1);
        open_screen(24, 100);
        param_store(P_CODEPAGE, 65001);
        current_buffer = new_buffer();
        attach_buffer(current_window, current_buffer);
        // A file with a second name is written in place, the same file.
        put_file(dir + "/f", "old\n");
        ASSERT_EQ(link((dir + "/f").c_str(), (dir + "/twin").c_str()), 0);
        ASSERT_TRUE(ex_edit(current_window, false, u"f"));
        ASSERT_TRUE(begin_command(current_window));
        replace_text(current_window, current_buffer->first, 0, 3, u"new");
        end_command(current_window);
    }

    void TearDown() override {
        record_stop();
        close_all_windows();
        reset_editor_state();
        EXPECT_EQ(chdir(old_dir), 0);
        if (had_home)
            setenv("HOME", old_home.c_str(), 1);
        else
            unsetenv("HOME");
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // The written file's calls and the copy's, in order; "-" when none.
    static std::string calls_to(const std::string &path) {
        std::string out;
        for (const RecordedCall &c : recorded_calls())
            if (c.path == path && (out.empty() || out.substr(out.rfind(' ') + 1) != c.call))
                out += (out.empty() ? "" : " ") + c.call;
        return out.empty() ? "-" : out;
    }
    // Where in the record the first (or last) such call is; -1 when none.
    static int position(const std::string &call, const std::string &path, bool last = false) {
        int found = -1;
        const auto &calls = recorded_calls();
        for (size_t i = 0; i < calls.size(); i++)
            if (calls[i].call == call && calls[i].path == path) {
                found = static_cast<int>(i);
                if (!last) break;
            }
        return found;
    }

    bool write() {
        record_start();
        bool ok = ex_write(current_window, nullptr, nullptr, nullptr, false);
        record_stop();
        return ok;
    }

    std::string copy() const { return dir + "/home/f.$$$"; }

    std::string dir, old_home;
    bool had_home = false;
    char old_dir[4096];
};

TEST_F(WriteInPlace, TheFileIsOnTheDiskAndClosedBeforeItsCopyGoes) {
    ASSERT_TRUE(write()) << message_of(current_window);
    EXPECT_EQ(file_bytes(dir + "/twin"), "new\n") << "written in place";
    EXPECT_EQ(access(copy().c_str(), F_OK), -1);
    const std::string file = dir + "/f";
    EXPECT_EQ(calls_to(file), "write fsync close");
    EXPECT_EQ(calls_to(copy()), "rename unlink");
    EXPECT_LT(position("write", file, true), position("fsync", file));
    EXPECT_LT(position("fsync", file), position("close", file));
    EXPECT_LT(position("close", file), position("unlink", copy()));
    // The copy was whole and on the disk under a name of its own before it
    // took its name, and that before the file was touched.
    ASSERT_GE(position("rename", copy()), 0);
    std::string temp;
    for (const RecordedCall &c : recorded_calls())
        if (c.call == "fsync" && c.path.find("/home/.f.qom") != std::string::npos) temp = c.path;
    ASSERT_FALSE(temp.empty()) << "the copy was synced under a name of its own";
    EXPECT_EQ(calls_to(temp), "write fsync close");
    EXPECT_LT(position("close", temp), position("rename", copy()));
    EXPECT_LT(position("rename", copy()), position("write", file));
}

// A step that fails once the file is opened (and so emptied) leaves the
// copy, which is never removed, and the message names the system's cause
// and the copy; so does a unicode file whose very first bytes, the mark,
// cannot be written.
TEST_F(WriteInPlace, AFailedStepKeepsTheCopyAndNamesIt) {
    struct Case {
        const char *call;
        int error;
        const char *cause;
        const char16_t *codetype;
    };
    const Case cases[] = {
        {"write", ENOSPC, "No space left on device", u"ct=multibyte"},
        {"write", ENOSPC, "No space left on device", u"ct=unicode"},
        {"fsync", EIO, "Input/output error", u"ct=multibyte"},
        {"close", EDQUOT, "Disk quota exceeded", u"ct=multibyte"},
    };
    for (const Case &c : cases) {
        std::u16string setting = c.codetype;
        ASSERT_TRUE(param_set_word(current_window, setting.data(), true));
        record_start();
        record_failing(c.call, dir + "/f", c.error);
        // Forced: the file the last case left part written has changed.
        bool ok = ex_write(current_window, nullptr, nullptr, nullptr, true);
        record_stop();
        EXPECT_FALSE(ok) << c.call;
        EXPECT_EQ(message_of(current_window), "\"f\" " + std::string(c.cause) + "; the text is safe in " + copy())
            << c.call;
        EXPECT_EQ(position("unlink", copy()), -1) << c.call;
        EXPECT_EQ(file_bytes(copy()), std::string("\xff\xfen\0e\0w\0\r\0\n\0", 12)) << c.call;
        EXPECT_TRUE(current_buffer->flags & BUF_MODIFIED) << c.call;
        keys_since_preserve = 60; // the next write makes a new copy
    }
}

} // namespace
