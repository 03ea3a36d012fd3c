// Child processes and the close signals on POSIX.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "console/locale.h"
#include "console/posix.h"
#include "console/process.h"

namespace {

TEST(ProcessPosix, CommandLineRunsThroughTheShell) {
    char dir[] = "/tmp/qomprocXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string file = std::string(dir) + "/out";
    std::u16string line = to_utf16("echo one two > " + file + " && exit 3");
    EXPECT_EQ(run_command(u"/bin/sh", line.c_str()), 0); // the child's own status plays no part
    FILE *f = fopen(file.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char text[32] = {};
    EXPECT_NE(fgets(text, sizeof text, f), nullptr);
    fclose(f);
    EXPECT_STREQ(text, "one two\n");
    unlink(file.c_str());
    rmdir(dir);
}

TEST(ProcessPosix, SignalsWaitForTheHandler) {
    ctrl_handler_remove();
    EXPECT_EQ(ctrl_signal_fd(), -1);
    raise(SIGTERM); // caught and kept, not the end of the program
    EXPECT_EQ(ctrl_signal_take(), SIGNAL_NONE);
    ctrl_handler_install();
    ASSERT_NE(ctrl_signal_fd(), -1);
    EXPECT_EQ(ctrl_signal_take(), SIGNAL_CLOSE);
    EXPECT_EQ(ctrl_signal_take(), SIGNAL_NONE);
    const struct {
        int signal;
        CtrlSignal meaning;
    } cases[] = {{SIGHUP, SIGNAL_CLOSE},  {SIGUSR1, SIGNAL_CLOSE},    {SIGUSR2, SIGNAL_CLOSE},
                 {SIGALRM, SIGNAL_CLOSE}, {SIGINT, SIGNAL_INTERRUPT}, {SIGQUIT, SIGNAL_QUIT},
                 {SIGTSTP, SIGNAL_STOP},  {SIGCONT, SIGNAL_CONTINUE}};
    for (const auto &c : cases) {
        raise(c.signal);
        EXPECT_EQ(ctrl_signal_take(), c.meaning) << c.signal;
        char byte;
        EXPECT_LT(read(ctrl_signal_fd(), &byte, 1), 1) << c.signal; // the wake-up was consumed with it
    }
    // A quit outweighs a close, and a close an interrupt: each is kept.
    raise(SIGINT);
    raise(SIGTERM);
    raise(SIGQUIT);
    EXPECT_EQ(ctrl_signal_take(), SIGNAL_QUIT);
    EXPECT_EQ(ctrl_signal_take(), SIGNAL_CLOSE);
    EXPECT_EQ(ctrl_signal_take(), SIGNAL_INTERRUPT);
    EXPECT_EQ(ctrl_signal_take(), SIGNAL_NONE);
    // A stop is kept, not the program's; a continuation the editor brought
    // on itself is forgotten.
    raise(SIGCONT);
    ctrl_continue_forget();
    EXPECT_EQ(ctrl_signal_take(), SIGNAL_NONE);
    ctrl_handler_remove();
}

} // namespace
