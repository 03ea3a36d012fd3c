// Child processes and the close signals on POSIX.  SIGHUP (the terminal went
// away) and SIGTERM stand for the console's close event; their handler only
// notes them, and the key wait of the terminal layer hands them to
// ctrl_handler on the main thread.  Ctrl-C is a key here: the terminal's
// signal keys are off while the editor runs.
#include "console/process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "console/locale.h"
#include "console/posix.h"

extern char **environ;

namespace {

constexpr int CTRL_CLOSE_EVENT = 2;

int signal_pipe[2] = {-1, -1};
volatile sig_atomic_t signal_pending = 0;
bool handler_installed = false;

void on_close_signal(int) {
    int saved = errno;
    signal_pending = 1;
    if (signal_pipe[1] >= 0) {
        char byte = CTRL_CLOSE_EVENT;
        if (write(signal_pipe[1], &byte, 1) < 0) {
            // The pipe is full: a wake-up is already waiting.
        }
    }
    errno = saved;
}

void keep_private(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Caught from the first call on, so that a signal during start-up or a shell
// command is kept for later rather than killing the editor with the
// terminal still raw.
void catch_close_signals() {
    static bool caught = false;
    if (caught) return;
    caught = true;
    if (pipe(signal_pipe) == 0) {
        keep_private(signal_pipe[0]);
        keep_private(signal_pipe[1]);
    } else {
        signal_pipe[0] = signal_pipe[1] = -1;
    }
    struct sigaction action = {};
    action.sa_handler = on_close_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // file writes in progress must not fail with EINTR
    sigaction(SIGHUP, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void drain_signal_pipe() {
    char bytes[64];
    if (signal_pipe[0] < 0) return;
    while (read(signal_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

} // namespace

void ctrl_signals_catch() { catch_close_signals(); }

void ctrl_handler_install() {
    catch_close_signals();
    handler_installed = true;
}

void ctrl_handler_remove() {
    catch_close_signals();
    handler_installed = false;
}

int ctrl_signal_fd() { return handler_installed ? signal_pipe[0] : -1; }

int ctrl_signal_take() {
    if (!handler_installed || !signal_pending) return -1;
    signal_pending = 0;
    drain_signal_pipe();
    return CTRL_CLOSE_EVENT;
}

int run_command(const char16_t *command_line) {
    std::string line = from_utf16(command_line);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int s : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGPIPE}) sigaddset(&defaults, s);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // Ctrl-C and Ctrl-\ typed at the terminal reach the whole foreground
    // group; while the child runs they are meant for it, not for the editor.
    struct sigaction ignore = {}, old_interrupt, old_quit;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_interrupt);
    sigaction(SIGQUIT, &ignore, &old_quit);

    char shell[] = "sh", option[] = "-c";
    char *argv[] = {shell, option, line.data(), nullptr};
    pid_t pid;
    int failed = posix_spawn(&pid, "/bin/sh", nullptr, &attributes, argv, environ);
    if (!failed) {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    sigaction(SIGINT, &old_interrupt, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    posix_spawnattr_destroy(&attributes);
    return failed ? 1 : 0;
}
