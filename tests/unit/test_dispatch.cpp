// The event dispatcher: the waits it asks for and where the keys of a batch go.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "core/input.h"
#include "core/startup.h"
#include "params/params.h"
#include "tests/harness/memconsole.h"
#include "text/model.h"

struct EditorChild {
    std::string log;
    std::string ended; // "running", "exit N" or "signal N"
};

EditorChild run_in_editor(const std::function<std::string()> &body, int rows = 12, int columns = 60);

// Runs body in a child process with a freshly started editor on the
// in-memory console, so that every test starts from the program's first
// state.  The child's log comes back with how the child ended.
EditorChild run_in_editor(const std::function<std::string()> &body, int rows, int columns) {
    char dir[] = "/tmp/qom-unit-XXXXXX";
    if (!mkdtemp(dir)) return {"", "no temporary folder"};
    int fds[2];
    if (pipe(fds) != 0) return {"", "no pipe"};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        alarm(20); // a child that loops is killed rather than hanging the suite
        if (chdir(dir) != 0) _exit(99);
        setenv("HOME", dir, 1);
        setenv("HOMEDRIVE", "", 1);
        setenv("HOMEPATH", dir, 1);
        unsetenv("QOMINIT");
        mem_screen_reset(mem_screen, rows, columns);
        char16_t name[] = u"qom";
        char16_t *argv[] = {name, nullptr};
        editor_start(1, argv);
        // The editor takes SIGALRM for an order to end in good order; the alarm
        // above is ours and must still kill a child that loops.
        signal(SIGALRM, SIG_DFL);
        std::string log = body();
        ConsoleFlush();
        if (write(fds[1], log.data(), log.size()) != static_cast<ssize_t>(log.size())) _exit(98);
        _exit(200);
    }
    close(fds[1]);
    std::string log;
    char chunk[4096];
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) log.append(chunk, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::system((std::string("rm -rf '") + dir + "'").c_str());
    if (WIFSIGNALED(status)) return {log, "signal " + std::to_string(WTERMSIG(status))};
    int code = WEXITSTATUS(status);
    return {log, code == 200 ? "running" : "exit " + std::to_string(code)};
}

namespace {

int32_t key(int32_t k) { return dispatch_event({EVENT_KEY, k}); }
int32_t wait_expired() { return dispatch_event({EVENT_TIMEOUT, 0}); }

std::string status_row() { return mem_row(mem_screen, current_window->last_row); }

std::vector<int32_t> key_string(const char16_t *text) {
    std::vector<int32_t> keys(text, text + std::char_traits<char16_t>::length(text));
    keys.push_back(0);
    return keys;
}

void map(const char16_t *lhs, const char16_t *rhs) {
    map_add(&command_maps, key_string(lhs).data(), key_string(rhs).data(), false);
}

// Escape in normal mode changes nothing but counts as a typed key.
int32_t idle_keys(int n) {
    int32_t last = 0;
    for (int i = 0; i < n; i++) last = key(KEY_ESCAPE);
    return last;
}

std::string n(int32_t v) { return std::to_string(v); }

TEST(Dispatch, WaitsForPreserveOnlyAfterSixtyKeys) {
    EditorChild child = run_in_editor([] {
        param_store(P_PRESERVETIME, 7);
        std::string log = "idle:" + n(wait_expired());
        log += " 59:" + n(idle_keys(59));
        log += " 60:" + n(idle_keys(1));
        log += " 61:" + n(idle_keys(1));
        log += " expired:" + n(wait_expired());
        log += " count:" + n(keys_since_preserve);
        log += " again:" + n(wait_expired());
        log += " 59more:" + n(idle_keys(59));
        return log;
    });
    EXPECT_EQ(child.ended, "running");
    EXPECT_EQ(child.log, "idle:0 59:0 60:7000 61:7000 expired:0 count:0 again:0 59more:0");
}

TEST(Dispatch, PendingMappingAsksForTheMappingWaitFirst) {
    EditorChild child = run_in_editor([] {
        param_store(P_TIMEOUT, 300);
        param_store(P_PRESERVETIME, 7);
        map(u":x", u"");
        std::string log = "held:" + n(key(u':'));
        log += " state:" + n(input_state);
        log += " cmdline:" + n(status_row() == ":");
        // The held ':' is typed as it was and opens the command line.
        log += " expired:" + n(wait_expired());
        log += " state:" + n(input_state);
        log += " row:[" + status_row() + "]";
        key(CTRL_H); // erasing the prompt closes the command line
        idle_keys(60);
        log += " busy:" + n(key(u':'));
        log += " expired:" + n(wait_expired());
        log += " count:" + n(keys_since_preserve);
        key(CTRL_H);
        param_store(P_TIMEOUT, 0);
        log += " nolimit:" + n(key(u':'));
        log += " pending:" + n(map_pending());
        return log;
    });
    EXPECT_EQ(child.ended, "running");
    EXPECT_EQ(child.log, "held:300 state:0 cmdline:0"
                         " expired:0 state:3 row:[:]"
                         " busy:300 expired:7000 count:63"
                         " nolimit:0 pending:1");
}

TEST(Dispatch, KeysAfterColonInOneBatchReachTheCommandLine) {
    EditorChild child = run_in_editor([] {
        map(u"q", u":abc");
        key(u'q');
        return "state:" + n(input_state) + " row:[" + status_row() + "]";
    });
    EXPECT_EQ(child.log, "state:3 row:[:abc]");
}

TEST(Dispatch, CompletedCommandLineRunsTheExCommandAfterThePrompt) {
    // ":q" in one mapped batch ends the editor: the text after ':' reached ex.
    EditorChild child = run_in_editor([] {
        map(u"Q", u":q\r");
        key(u'Q');
        return std::string("still running");
    });
    EXPECT_EQ(child.ended, "exit 0");
}

TEST(Dispatch, CursorStaysOnTheCommandLineAfterAChangingKey) {
    // The first command line completes (a change, back in normal mode), the
    // second stays open: the cursor must stay after its prompt.
    EditorChild child = run_in_editor([] {
        map(u"q", u":\r:");
        key(u'q');
        return "state:" + n(input_state) + " cursor:" + n(mem_screen->cursor_row - current_window->last_row) + "," +
               n(mem_screen->cursor_col);
    });
    EXPECT_EQ(child.log, "state:3 cursor:0,1");
}

TEST(Dispatch, CtrlCEndsAListingAndReportsTheInterrupt) {
    struct Case {
        int32_t key;
        const char *expected;
    };
    const Case cases[] = {
        {3, "state:0 row:[Interrupted] flags:00"},
        {u' ', "state:4 row:[[More]] flags:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EditorChild child = run_in_editor([&c] {
            for (char16_t k = u'A'; k <= u'Z'; k++) {
                char16_t lhs[] = {k, 0};
                map(lhs, u"x");
            }
            map_command(0, nullptr, false, true);
            key(c.key);
            int prompt_row = mem_screen->height - 2;
            std::string row = input_state == STATE_DISPLAY ? mem_row(mem_screen, prompt_row) : status_row();
            return "state:" + n(input_state) + " row:[" + row + "] flags:" + n(interrupted) + n(report_interrupt);
        });
        EXPECT_EQ(child.log, c.expected);
    }
}

} // namespace
