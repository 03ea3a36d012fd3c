// Preserve files and filters: the names made in the home directory, when a
// write makes a copy first, what a copy holds, that a copy takes its name
// only when complete, the control events that keep every copy before the
// end, and a filter's output read back whatever line ends it uses.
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
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/process.h"
#include "console/unicode.h"
#include "core/input.h"
#include "core/startup.h"
#include "display/driver.h"
#include "display/windows.h"
#include "ex/ex.h"
#include "files/leftovers.h"
#include "files/preserve.h"
#include "params/params.h"
#include "tests/harness/memconsole.h"
#include "tests/harness/screen_setup.h"
#include "tests/unit/window_fixture.h"
#include "text/model.h"
#include "undo/undo.h"

namespace {

// Every write of the editor may make a preserve file in the home directory:
// for the whole test binary that is a folder of its own, never the home of
// whoever runs the tests.  A death test's child ends through exit() without
// the environment's TearDown, hence the atexit; a forked child that exits
// must leave its parent's folder alone.
std::string unit_home;
pid_t unit_home_owner = 0;

void remove_unit_home() {
    if (!unit_home.empty() && getpid() == unit_home_owner) std::system(("rm -rf '" + unit_home + "'").c_str());
    unit_home.clear();
}

class HomeOfTheirOwn : public ::testing::Environment {
  public:
    void SetUp() override {
        const char *home = getenv("HOME");
        had_home = home != nullptr;
        if (home) old_home = home;
        char tmpl[] = "/tmp/qom-unit-home-XXXXXX";
        if (!mkdtemp(tmpl)) return;
        unit_home = tmpl;
        unit_home_owner = getpid();
        std::atexit(remove_unit_home);
        setenv("HOME", tmpl, 1);
    }
    void TearDown() override {
        if (had_home)
            setenv("HOME", old_home.c_str(), 1);
        else
            unsetenv("HOME");
        remove_unit_home();
    }

  private:
    std::string old_home;
    bool had_home = false;
};

[[maybe_unused]] ::testing::Environment *const home_of_their_own =
    ::testing::AddGlobalTestEnvironment(new HomeOfTheirOwn);

// "ab" and "c" as a preserve file holds them.
const std::string PRESERVED_AB_C("\xff\xfe"
                                 "a\0b\0\r\0\n\0c\0\r\0\n\0",
                                 16);

class Preserve : public ::testing::Test {
  protected:
    void SetUp() override {
        std::setlocale(LC_ALL, "C.UTF-8");
        const char *home = getenv("HOME");
        had_home = home != nullptr;
        if (home) old_home = home;
        char tmpl[] = "/tmp/qom-preserve-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_EQ(getcwd(old_dir, sizeof old_dir), old_dir);
        ASSERT_EQ(mkdir((dir + "/work").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((dir + "/home").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((dir + "/tmp").c_str(), 0700), 0);
        ASSERT_EQ(chdir((dir + "/work").c_str()), 0);
        setenv("HOME", (dir + "/home").c_str(), 1);
        const char *tmpdir = getenv("TMPDIR");
        had_tmpdir = tmpdir != nullptr;
        if (tmpdir) old_tmpdir = tmpdir;
        setenv("TMPDIR", (dir + "/tmp").c_str(), 1);
        open_screen();
    }

    void TearDown() override {
        close_screen();
        reset_editor_state();
        EXPECT_EQ(chdir(old_dir), 0);
        if (had_home)
            setenv("HOME", old_home.c_str(), 1);
        else
            unsetenv("HOME");
        if (had_tmpdir)
            setenv("TMPDIR", old_tmpdir.c_str(), 1);
        else
            unsetenv("TMPDIR");
        std::system(("chmod -R u+w '" + dir + "'; rm -rf '" + dir + "'").c_str());
    }

    void open_screen() {
        mem_screen_reset(mem_screen, 25, 60);
        ConsoleInit();
        console_driver.insert_text = nullptr;
        console_driver.rows = console_rows;
        console_driver.columns = console_columns;
        reset_editor_state();
        param_store(P_CODEPAGE, 65001);
        UnicodeInit();
        message_state = MS_ALL;
        current_window = new_screen_window(&console_driver);
        current_buffer = new_buffer();
        attach_buffer(current_window, current_buffer);
    }

    void close_screen() { close_all_windows(); }

    static bool exists(const std::string &name) { return access(name.c_str(), F_OK) == 0; }
    static std::string message(Window *w = nullptr) { return message_of(w); }
    static std::string lines(Buffer *b = nullptr) { return joined_lines(b); }
    static void ex(const std::string &command) { ex_execute(u16(command).c_str(), true); }
    std::string home(const std::string &name) const { return dir + "/home/" + name; }

    // The buffer edited from a file of the work folder, "ab" and "c"
    // typed over what it held.
    void edit_modified(const std::string &name) {
        put_file(name, "x\ny\n");
        ex("e! " + name);
        ex("e!"); // the same name again is read again only this way
        Window *w = current_window;
        ASSERT_TRUE(begin_command(w));
        replace_text(w, current_buffer->first, 0, 1, u"ab");
        replace_text(w, line_next(current_buffer->first), 0, 1, u"c");
        end_command(w);
    }

    std::string temp(const std::string &base) {
        char16_t *name = temp_name(u16(base).c_str());
        std::string out = name ? utf8(name) : "<none>";
        free_mem(name);
        return out;
    }

    std::string dir;
    std::string old_home, old_tmpdir;
    bool had_home = false, had_tmpdir = false;
    char old_dir[4096];
};

TEST_F(Preserve, TempNameTakesTheFirstFreeSuffixInTheHomeDirectory) {
    struct Case {
        const char *base;
        std::vector<const char *> taken; // in the home directory
        const char *expected;            // after the home directory
    };
    const Case cases[] = {
        {"notes.txt", {}, "notes.txt.$$$"},
        {"sub/dir/notes.txt", {}, "notes.txt.$$$"},
        {"/abs/notes.txt", {"notes.txt.$$$"}, "notes.txt.$$1"},
        {"notes.txt", {"notes.txt.$$$", "notes.txt.$$1"}, "notes.txt.$$2"},
        {"n", {"n.$$$", "n.$$1", "n.$$2", "n.$$3", "n.$$4", "n.$$5", "n.$$6", "n.$$7", "n.$$8", "n.$$9"}, "n.$$a"},
        {"n", {"n.$$1"}, "n.$$$"},
    };
    for (const Case &c : cases) {
        for (const char *t : c.taken) put_file(home(t), "");
        EXPECT_EQ(temp(c.base), home(c.expected)) << c.base;
        for (const char *t : c.taken) unlink(home(t).c_str());
    }
}

TEST_F(Preserve, TempNameWithoutHomeUsesTheCurrentDirectory) {
    for (bool empty : {false, true}) {
        if (empty)
            setenv("HOME", "", 1);
        else
            unsetenv("HOME");
        EXPECT_EQ(temp("dir/notes.txt"), "notes.txt.$$$");
        put_file("notes.txt.$$$", "");
        EXPECT_EQ(temp("notes.txt"), "notes.txt.$$1");
        unlink("notes.txt.$$$");
    }
    setenv("HOME", (dir + "/home/").c_str(), 1);
    EXPECT_EQ(temp("x"), home("x.$$$")) << "a trailing slash is not doubled";
}

// "preserve" decides whether the write makes a copy first, and whether the
// copy outlives a write that succeeded.  A write in place that fails (to a
// device that is always full) shows that the copy came first, and names it.
TEST_F(Preserve, ParameterDecidesTheCopyBeforeAWrite) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    struct Case {
        const char *value;
        bool after_write; // the copy is there after a good write
        bool after_fail;  // ... and after a write in place that failed
    };
    const Case cases[] = {
        {"unsafe", false, false},
        {"standard", false, true},
        {"safe", false, true},
        {"paranoid", true, true},
    };
    for (const Case &c : cases) {
        edit_modified("f");
        ex(std::string("set preserve=") + c.value);
        ex("w");
        EXPECT_EQ(file_bytes("f"), "ab\nc\n") << c.value;
        EXPECT_EQ(exists(home("f.$$$")), c.after_write) << c.value;
        unlink(home("f.$$$").c_str());
        ex("w! /dev/full");
        EXPECT_EQ(message(), "\"/dev/full\" No space left on device" +
                                 (c.after_fail ? "; the text is safe in " + home("f.$$$") : std::string()))
            << c.value;
        EXPECT_EQ(exists(home("f.$$$")), c.after_fail) << c.value;
        if (c.after_fail) {
            EXPECT_EQ(file_bytes(home("f.$$$")), PRESERVED_AB_C) << c.value;
        }
        unlink(home("f.$$$").c_str());
    }
}

// With "standard" a copy that is there and not older than sixty keys is
// good enough (and the message says it is the last one, not the text as
// written); otherwise the write makes a new one, a new file in its place (a
// second name keeps the one it replaced).
TEST_F(Preserve, StandardRenewsAStaleCopy) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    edit_modified("f");
    ASSERT_TRUE(preserve_all());
    ASSERT_TRUE(begin_command(current_window));
    replace_text(current_window, current_buffer->first, 0, 2, u"n");
    end_command(current_window);
    ASSERT_EQ(link(home("f.$$$").c_str(), (dir + "/older").c_str()), 0);
    ex("w! /dev/full"); // written in place, so after a copy
    EXPECT_EQ(file_bytes(home("f.$$$")), PRESERVED_AB_C);
    EXPECT_EQ(message(), "\"/dev/full\" No space left on device; the last preserve copy is in " + home("f.$$$"));
    keys_since_preserve = 60;
    ex("w! /dev/full");
    EXPECT_EQ(file_bytes(home("f.$$$")), std::string("\xff\xfen\0\r\0\n\0c\0\r\0\n\0", 14));
    EXPECT_EQ(message(), "\"/dev/full\" No space left on device; the text is safe in " + home("f.$$$"));
    EXPECT_EQ(file_bytes(dir + "/older"), PRESERVED_AB_C);
}

TEST_F(Preserve, AllCopiesEveryModifiedBufferOncePrivately) {
    umask(022);
    edit_modified("f");
    Window *lower = split_window(current_window);
    ASSERT_NE(lower, nullptr);
    attach_buffer(lower, current_buffer); // the same buffer twice
    Window *third = split_window(lower);
    ASSERT_NE(third, nullptr);
    Buffer *clean = new_buffer();
    clean->filename = dup_string(u"clean");
    attach_buffer(third, clean);
    current_window = third;
    current_buffer = clean;

    EXPECT_TRUE(preserve_all());
    EXPECT_EQ(file_bytes(home("f.$$$")), PRESERVED_AB_C);
    EXPECT_FALSE(exists(home("f.$$1"))) << "a buffer in two windows has one preserve file";
    EXPECT_FALSE(exists(home("clean.$$$"))) << "a buffer without changes gets none";
    struct stat st;
    ASSERT_EQ(stat(home("f.$$$").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "others must not read the copy";

    // A copy left readable by an older run is made private again.
    chmod(home("f.$$$").c_str(), 0644);
    EXPECT_TRUE(preserve_all());
    ASSERT_EQ(stat(home("f.$$$").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The names in the home directory, so that a copy left half made under a
// name of its own would show.
std::vector<std::string> home_listing(const std::string &folder) {
    std::vector<std::string> names;
    DIR *d = opendir(folder.c_str());
    if (!d) return names;
    while (dirent *e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// A home directory that takes no file leaves the copy to TMPDIR, made as
// privately, and the user is told where it went; only when that fails too
// is a write that needs the copy first (here of a file with a second name)
// abandoned.
TEST_F(Preserve, HomeThatTakesNoFileFallsBackToTheTemporaryDirectory) {
    put_file(dir + "/plain", "");
    const std::pair<const char *, std::string> unusable_homes[] = {{"/gone", "No such file or directory"},
                                                                   {"/plain", "Not a directory"}};
    for (const auto &[unusable, cause] : unusable_homes) {
        edit_modified("f");
        ASSERT_EQ(link("f", "twin"), 0);
        setenv("HOME", (dir + unusable).c_str(), 1);
        setenv("TMPDIR", (dir + "/gone-too").c_str(), 1);
        EXPECT_FALSE(preserve_all()) << unusable;
        EXPECT_EQ(message(), "Can't open preserve file " + dir + unusable + "/f.$$$: " + cause) << unusable;
        ex("w");
        EXPECT_EQ(file_bytes("f"), "x\ny\n") << "the write is abandoned";
        EXPECT_TRUE(current_buffer->flags & BUF_MODIFIED);

        setenv("TMPDIR", (dir + "/tmp").c_str(), 1);
        EXPECT_TRUE(preserve_all()) << unusable;
        EXPECT_EQ(message(), "The home directory took no preserve file: kept as " + dir + "/tmp/f.$$$");
        EXPECT_EQ(file_bytes(dir + "/tmp/f.$$$"), PRESERVED_AB_C);
        struct stat st;
        ASSERT_EQ(stat((dir + "/tmp/f.$$$").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ex("set preserve=safe");
        ex("w");
        EXPECT_EQ(file_bytes("f"), "ab\nc\n") << unusable;
        EXPECT_FALSE(current_buffer->flags & BUF_MODIFIED);
        ex("set preserve=standard");
        // A filter's files go the same way.
        set_filter_range(current_window, current_buffer->first, line_next(current_buffer->first));
        filter_lines(current_window, u"sort -r");
        EXPECT_EQ(lines(), "c|ab") << unusable;
        EXPECT_EQ(home_listing(dir + "/tmp"), std::vector<std::string>{}) << unusable;
        ASSERT_EQ(unlink("twin"), 0);
        setenv("HOME", (dir + "/home").c_str(), 1);
    }
}

// A new copy is a new file that takes the name when complete: a second name
// of the old copy (as a reader holding it open) still sees the old text, and
// nothing else is left in the home directory.
TEST_F(Preserve, NewCopyTakesTheNameOnlyWhenComplete) {
    edit_modified("f");
    ASSERT_TRUE(preserve_all());
    ASSERT_EQ(link(home("f.$$$").c_str(), (dir + "/old").c_str()), 0);
    Window *w = current_window;
    ASSERT_TRUE(begin_command(w));
    replace_text(w, current_buffer->first, 0, 2, u"n");
    end_command(w);
    EXPECT_TRUE(preserve_all());
    EXPECT_EQ(file_bytes(home("f.$$$")), std::string("\xff\xfen\0\r\0\n\0c\0\r\0\n\0", 14));
    EXPECT_EQ(file_bytes(dir + "/old"), PRESERVED_AB_C) << "the old copy was written over in place";
    EXPECT_EQ(home_listing(dir + "/home"), std::vector<std::string>{"f.$$$"});
}

// A write that fails part way (here the file-size limit, as a full disk
// would) leaves the last good copy as it was and no partial one anywhere.
TEST_F(Preserve, FailedWriteKeepsTheLastGoodCopy) {
    edit_modified("f");
    ASSERT_TRUE(preserve_all());
    Window *w = current_window;
    ASSERT_TRUE(begin_command(w));
    std::u16string longer(4000, u'z');
    replace_text(w, current_buffer->first, 0, 2, longer.c_str());
    end_command(w);

    struct rlimit old_limit, small;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    small = old_limit;
    small.rlim_cur = 1000;
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool preserved = preserve_all();
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(preserved);
    EXPECT_EQ(message(), "Error writing preserve file " + home("f.$$$") + ": File too large");
    EXPECT_EQ(file_bytes(home("f.$$$")), PRESERVED_AB_C);
    EXPECT_EQ(home_listing(dir + "/home"), std::vector<std::string>{"f.$$$"});
    EXPECT_EQ(home_listing(dir + "/tmp"), std::vector<std::string>{}) << "no partial copy in TMPDIR either";
    EXPECT_TRUE(preserve_all()) << "the next try, with room, succeeds";
    EXPECT_EQ(file_bytes(home("f.$$$")).size(), 2 + (4000 + 2 + 1 + 2) * 2u);
}

// A kill during a first copy (here the file-size limit's own signal, which
// ends the process part way through the write) leaves nothing under a
// copy's name: only the partial copy under the name it was written under,
// which the next start removes, its writer being gone.
TEST_F(Preserve, KillDuringAFirstCopyLeavesNoPartOfItUnderACopysName) {
    edit_modified("f");
    Window *w = current_window;
    ASSERT_TRUE(begin_command(w));
    replace_text(w, current_buffer->first, 0, 2, std::u16string(4000, u'z').c_str());
    end_command(w);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit small = {1000, 1000};
        signal(SIGXFSZ, SIG_DFL);
        setrlimit(RLIMIT_FSIZE, &small);
        preserve_all();
        std::_Exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    const std::string partial = ".f.qom" + std::to_string(child) + "-1~";
    EXPECT_EQ(home_listing(dir + "/home"), std::vector<std::string>{partial});
    EXPECT_EQ(file_bytes(home(partial)).size(), 1000u);
    remove_leftovers(nullptr, 0);
    EXPECT_EQ(home_listing(dir + "/home"), std::vector<std::string>{});
    EXPECT_TRUE(preserve_all());
    EXPECT_EQ(file_bytes(home("f.$$$")).size(), 2 + (4000 + 2 + 1 + 2) * 2u);
}

// Which leftovers a start removes: the editor's own temporary files (in the
// home and temporary directories and beside the files named) whose writer
// has ended, or whose number a process that started after them has now.
// One whose writer may still be writing it stays, and so does anything
// else: a copy, a name of another form, a link, a folder, a file of another
// user's, a folder not named.
TEST_F(Preserve, StartRemovesOnlyTheLeftoversOfEndedWriters) {
    pid_t ended = fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) std::_Exit(0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    const std::string dead = std::to_string(ended), own = std::to_string(getpid());
    ASSERT_EQ(mkdir("sub", 0700), 0);
    ASSERT_EQ(mkdir("other", 0700), 0);
    struct Case {
        std::string path;
        bool removed;
    };
    std::vector<Case> cases = {
        {home(".f.qom" + dead + "-1~"), true},
        {dir + "/tmp/.f.qom" + dead + "-2~", true},
        {dir + "/work/sub/.g.qom" + dead + "-1~", true},
        {home(".f.qom" + own + "-1~"), false},
        {home(".old.qom" + own + "-1~"), true}, // older than this process
        {home("f.$$$"), false},
        {home(".f.qom12~"), false},
        {home(".f.qom" + dead + "~"), false},
        {home(".qom" + dead + "-1~"), false},
        {home("f.qom" + dead + "-1~"), false},
        {dir + "/work/other/.g.qom" + dead + "-1~", false},
    };
    for (const Case &c : cases) put_file(c.path, "left");
    struct timeval long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimes(home(".old.qom" + own + "-1~").c_str(), long_ago), 0);
    ASSERT_EQ(symlink(home("f.$$$").c_str(), home(".l.qom" + dead + "-1~").c_str()), 0);
    ASSERT_EQ(mkdir(home(".d.qom" + dead + "-1~").c_str(), 0700), 0);
    cases.push_back({home(".l.qom" + dead + "-1~"), false});
    cases.push_back({home(".d.qom" + dead + "-1~"), false});
    if (geteuid() == 0) {
        put_file(home(".t.qom" + dead + "-1~"), "theirs");
        ASSERT_EQ(chown(home(".t.qom" + dead + "-1~").c_str(), 65534, 65534), 0);
        cases.push_back({home(".t.qom" + dead + "-1~"), false});
    }
    char16_t named[] = u"sub/g", *files[] = {named};
    remove_leftovers(files, 1);
    for (const Case &c : cases) EXPECT_EQ(access(c.path.c_str(), F_OK) != 0, c.removed) << c.path;
}

// What someone else left at a preserve name is never written into, through
// or over: a file of another user, a link leading nowhere, a link to a file
// of the user's.  The copy takes the next free name and writes go on, both
// for a buffer's first copy and for one whose own copy a write removed.
TEST_F(Preserve, PlantedNameIsLeftAloneAndTheCopyTakesTheNextName) {
    enum Plant { FOREIGN_FILE, DANGLING_LINK, LINK_TO_VICTIM };
    struct Case {
        Plant plant;
        bool after_own_copy; // planted where the buffer's own copy was
    };
    const Case cases[] = {
        {FOREIGN_FILE, false}, {FOREIGN_FILE, true},    {DANGLING_LINK, false},
        {DANGLING_LINK, true}, {LINK_TO_VICTIM, false}, {LINK_TO_VICTIM, true},
    };
    const std::string victim = dir + "/victim";
    int n = 0;
    for (const Case &c : cases) {
        // A file of its own for each case, whose buffer has no name yet.
        const std::string file = "f" + std::to_string(n++), planted = home(file + ".$$$");
        std::string label = file + (c.after_own_copy ? " after" : " before");
        put_file(victim, "victim");
        edit_modified(file);
        if (c.after_own_copy) {
            ASSERT_TRUE(preserve_all());
            ex("w"); // removes the copy; the buffer keeps the name
            ASSERT_FALSE(exists(planted)) << label;
            ASSERT_TRUE(begin_command(current_window));
            replace_text(current_window, current_buffer->first, 0, 2, u"ab");
            end_command(current_window);
        }
        if (c.plant == FOREIGN_FILE) {
            put_file(planted, "theirs");
            ASSERT_EQ(chown(planted.c_str(), 65534, 65534), 0);
        } else {
            ASSERT_EQ(symlink(c.plant == DANGLING_LINK ? "/nowhere" : victim.c_str(), planted.c_str()), 0);
        }

        EXPECT_TRUE(preserve_all()) << label;
        EXPECT_EQ(file_bytes(home(file + ".$$1")), PRESERVED_AB_C) << label;
        ex("set preserve=safe");
        ex("w");
        ex("set preserve=standard");
        EXPECT_EQ(file_bytes(file), "ab\nc\n") << label << ": the write went on";

        struct stat st;
        ASSERT_EQ(lstat(planted.c_str(), &st), 0) << label;
        if (c.plant == FOREIGN_FILE) {
            EXPECT_TRUE(S_ISREG(st.st_mode)) << label;
            EXPECT_EQ(st.st_uid, 65534u) << label;
            EXPECT_EQ(file_bytes(planted), "theirs") << label;
        } else {
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << label;
        }
        EXPECT_EQ(file_bytes(victim), "victim") << label;
        EXPECT_EQ(home_listing(dir + "/home"), std::vector<std::string>{file + ".$$$"}) << label;
        unlink(planted.c_str());
    }
}

// Someone who can change the home directory swaps links to a file of the
// user's in and out at the names a copy could take, while copies are made
// over and over: the file never receives the text.
TEST_F(Preserve, LinksSwappedInDuringCopiesNeverRedirectThem) {
    const std::string victim = dir + "/victim";
    put_file(victim, "victim");
    edit_modified("f");
    pid_t swapper = fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
        const std::string names[] = {home("f.$$$"), home("f.$$1"), home("f.$$2"), home("f.$$3")};
        for (;;)
            for (const std::string &n : names) {
                unlink(n.c_str());
                if (symlink(victim.c_str(), n.c_str()) != 0) {
                    // Taken again by the editor meanwhile.
                }
            }
    }
    for (int i = 0; i < 200; i++) {
        preserve_all();
        ASSERT_EQ(file_bytes(victim), "victim") << "copy " << i;
    }
    kill(swapper, SIGKILL);
    waitpid(swapper, nullptr, 0);
    EXPECT_EQ(file_bytes(victim), "victim");
    EXPECT_TRUE(preserve_all());
    EXPECT_EQ(file_bytes(utf8(current_buffer->preserve_name)), PRESERVED_AB_C);
}

// Two files of one name in two directories are two buffers with two
// copies, also when one buffer's copy was removed by a write and the other
// buffer then took the free name: each writes only its own.
TEST_F(Preserve, SameBaseNameInTwoDirectoriesKeepsTwoCopies) {
    ASSERT_EQ(mkdir("d1", 0700), 0);
    ASSERT_EQ(mkdir("d2", 0700), 0);
    edit_modified("d1/notes.txt");
    Window *first = current_window;
    Window *second = split_window(first);
    ASSERT_NE(second, nullptr);
    attach_buffer(second, new_buffer());
    auto select = [](Window *w) {
        current_window = w;
        current_buffer = w->buffer;
    };
    auto retype = [](Window *w, const char16_t *text) {
        ASSERT_TRUE(begin_command(w));
        replace_text(w, w->buffer->first, 0, static_cast<int32_t>(wstr_len(w->buffer->first->text)), text);
        end_command(w);
    };
    auto copy_of = [](const std::string &line) {
        std::string out = "\xff\xfe";
        for (char ch : line + "\r\nc\r\n") out += std::string{ch, '\0'};
        return out;
    };
    select(second);
    put_file("d2/notes.txt", "x\nc\n");
    ex("e d2/notes.txt"); // not modified yet: no copy and no name

    select(first);
    ASSERT_TRUE(preserve_all());
    EXPECT_EQ(utf8(first->buffer->preserve_name), home("notes.txt.$$$"));
    ex("w"); // the copy goes; the name stays with its buffer
    retype(second, u"B");
    ASSERT_TRUE(preserve_all());
    EXPECT_EQ(utf8(second->buffer->preserve_name), home("notes.txt.$$$")) << "the free name is the other's now";
    select(first);
    ex("w"); // the name the first buffer had is not its copy any more
    EXPECT_EQ(file_bytes(home("notes.txt.$$$")), copy_of("B"));
    retype(first, u"A");
    retype(second, u"BB");
    ASSERT_TRUE(preserve_all());
    EXPECT_EQ(file_bytes(home("notes.txt.$$$")), copy_of("BB"));
    EXPECT_EQ(utf8(first->buffer->preserve_name), home("notes.txt.$$1"));
    EXPECT_EQ(file_bytes(home("notes.txt.$$1")), copy_of("A"));
}

// A name at which something is left is skipped by a filter as well: its
// temporary files are new files of their own, private to the user.
TEST_F(Preserve, FilterSkipsNamesThatAreTakenAndKeepsItsFilesPrivate) {
    const std::string victim = dir + "/victim";
    put_file(victim, "victim");
    ASSERT_EQ(symlink("/nowhere", home("dax_out.$$$").c_str()), 0);
    ASSERT_EQ(symlink(victim.c_str(), home("dax_out.$$1").c_str()), 0);
    edit_modified("f");
    set_filter_range(current_window, current_buffer->first, current_buffer->first);
    filter_lines(current_window, u"cat; stat -L -c %a /dev/stdin /dev/stdout");
    EXPECT_EQ(lines(), "ab|600|600|c");
    EXPECT_EQ(file_bytes(victim), "victim");
    EXPECT_EQ(home_listing(dir + "/home"), (std::vector<std::string>{"dax_out.$$$", "dax_out.$$1"}))
        << "the links stay, the filter's own files are gone";
}

// Which control event ends the editor: Ctrl-C and Ctrl-Break only while it
// has the console itself; the end of the console or of the session always,
// after the text is kept.
TEST(ControlEvents, ActionByEventAndWhoHasTheConsole) {
    struct Case {
        uint32_t event;
        CtrlAction editing; // the editor reads keys
        CtrlAction lent;    // a child runs, or the prompt after it waits
    };
    const Case cases[] = {
        {CTRL_EVENT_C, CTRL_PRESERVE_AND_END, CTRL_IGNORED},
        {CTRL_EVENT_BREAK, CTRL_PRESERVE_AND_END, CTRL_IGNORED},
        {CTRL_EVENT_CLOSE, CTRL_PRESERVE_AND_END, CTRL_PRESERVE_AND_END},
        {CTRL_EVENT_LOGOFF, CTRL_PRESERVE_AND_END, CTRL_PRESERVE_AND_END},
        {CTRL_EVENT_SHUTDOWN, CTRL_PRESERVE_AND_END, CTRL_PRESERVE_AND_END},
        {3, CTRL_NOT_OURS, CTRL_NOT_OURS},
        {4, CTRL_NOT_OURS, CTRL_NOT_OURS},
        {7, CTRL_NOT_OURS, CTRL_NOT_OURS},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ctrl_action(c.event, false), c.editing) << c.event;
        EXPECT_EQ(ctrl_action(c.event, true), c.lent) << c.event;
    }
}

// The handler itself: an event that ends the session leaves every modified
// buffer's copy and ends with status 0; Ctrl-C while a child runs is taken
// and the editor goes on; an event of nobody's is handed on.
TEST_F(Preserve, HandlerKeepsTheTextOfEveryModifiedBufferBeforeTheEnd) {
    // The child must be this process as it is, with its buffers.
    GTEST_FLAG_SET(death_test_style, "fast");
    edit_modified("f");
    Window *lower = split_window(current_window);
    ASSERT_NE(lower, nullptr);
    Buffer *other = new_buffer();
    other->filename = dup_string(u"g");
    attach_buffer(lower, other);
    ASSERT_TRUE(begin_command(lower));
    replace_text(lower, other->first, 0, 0, u"gg");
    end_command(lower);
    for (uint32_t event : {CTRL_EVENT_BREAK, CTRL_EVENT_CLOSE, CTRL_EVENT_LOGOFF, CTRL_EVENT_SHUTDOWN}) {
        EXPECT_EXIT(
            {
                ctrl_handler(event);
                std::_Exit(3);
            },
            ::testing::ExitedWithCode(0), "")
            << event;
        EXPECT_EQ(file_bytes(home("f.$$$")), PRESERVED_AB_C) << event;
        EXPECT_EQ(file_bytes(home("g.$$$")), std::string("\xff\xfeg\0g\0\r\0\n\0", 10)) << event;
        unlink(home("f.$$$").c_str());
        unlink(home("g.$$$").c_str());
    }
    ctrl_child_running(true);
    EXPECT_TRUE(ctrl_handler(CTRL_EVENT_C));
    EXPECT_TRUE(ctrl_handler(CTRL_EVENT_BREAK));
    ctrl_child_running(false);
    EXPECT_FALSE(ctrl_handler(4));
    EXPECT_FALSE(exists(home("f.$$$"))) << "nothing was preserved for an event that did not end the editor";
}

// Every usual line end ends a line, a lone line feed included; a NUL is
// dropped; a last line without an end still counts.
TEST_F(Preserve, FilterOutputLineEnds) {
    struct Case {
        const char *printf_format;
        const char *expected;
    };
    const Case cases[] = {
        {"b\\na\\n", "b|a"}, {"b\\r\\na\\r\\n", "b|a"}, {"b\\ra", "b|a"}, {"b\\n\\na", "b||a"}, {"b\\000c\\n", "bc"},
    };
    for (const Case &c : cases) {
        edit_modified("f");
        set_filter_range(current_window, current_buffer->first, current_buffer->first);
        filter_lines(current_window, u16(std::string("printf '") + c.printf_format + "'").c_str());
        EXPECT_EQ(lines(), std::string(c.expected) + "|c") << c.printf_format;
    }
}

TEST_F(Preserve, FilterSeesTheLinesEndedByLineFeeds) {
    edit_modified("f");
    set_filter_range(current_window, line_next(current_buffer->first), current_buffer->first);
    filter_lines(current_window, u"od -c | sed -n 1p | tr -s ' '");
    EXPECT_EQ(lines(), "0000000 a b \\n c \\n");
}

TEST_F(Preserve, FilterWithoutRangeIsAnInternalError) {
    edit_modified("f");
    set_filter_range(current_window, current_buffer->first, current_buffer->first);
    filter_lines(current_window, u"sort");
    filter_lines(current_window, u"sort"); // the range was used up
    EXPECT_EQ(message(), "Internal error: pipe through badly-specified range.");
    Window *lower = split_window(current_window);
    ASSERT_NE(lower, nullptr);
    set_filter_range(lower, current_buffer->first, current_buffer->first);
    filter_lines(current_window, u"sort");
    EXPECT_EQ(message(), "Internal error: pipe through badly-specified range.");
    EXPECT_EQ(lines(), "ab|c");
}

} // namespace
