// Child processes and the asynchronous signals on POSIX.  SIGHUP (the
// terminal went away), SIGTERM and the others whose default would end the
// editor with nothing kept (SIGUSR1, SIGUSR2, SIGALRM) stand for the
// console's close event, SIGQUIT for a quit that keeps the user's text,
// SIGINT for an interrupt, never an exit.  Their handler only notes them,
// and the key wait of the terminal layer, or the wait for a child, acts on
// them on the main thread, where the editor's state is whole.  Ctrl-C is a
// key here: the terminal's signal keys are off while the editor runs.
#include "console/process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "console/console.h"
#include "console/locale.h"
#include "console/platform.h"
#include "console/posix.h"
#include "console/process_platform.h"
#include "files/preserve.h"
#include "text/model.h"

extern char **environ;

namespace {

int signal_pipe[2] = {-1, -1};
volatile sig_atomic_t close_pending = 0;
volatile sig_atomic_t quit_pending = 0;
volatile sig_atomic_t interrupt_pending = 0;
bool handler_installed = false;

void wake_waiter() {
    if (signal_pipe[1] >= 0) {
        char byte = 1;
        if (write(signal_pipe[1], &byte, 1) < 0) {
            // The pipe is full: a wake-up is already waiting.
        }
    }
}

void on_signal(int signal) {
    int saved = errno;
    if (signal == SIGQUIT)
        quit_pending = 1;
    else if (signal == SIGINT)
        interrupt_pending = 1;
    else
        close_pending = 1;
    wake_waiter();
    errno = saved;
}

void on_child_end(int) {
    int saved = errno;
    wake_waiter();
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
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // file writes in progress must not fail with EINTR
    for (int s : {SIGHUP, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGQUIT, SIGINT}) sigaction(s, &action, nullptr);
    signal(SIGXFSZ, SIG_IGN); // past a file-size limit a write fails with EFBIG instead of killing the editor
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

CtrlSignal ctrl_signal_take() {
    if (!handler_installed) return SIGNAL_NONE;
    drain_signal_pipe();
    if (quit_pending) {
        quit_pending = 0;
        return SIGNAL_QUIT;
    }
    if (close_pending) {
        close_pending = 0;
        return SIGNAL_CLOSE;
    }
    if (interrupt_pending) {
        interrupt_pending = 0;
        return SIGNAL_INTERRUPT;
    }
    return SIGNAL_NONE;
}

// The handler here only ever sees the close event, which takes the console
// back from whoever has it.
bool console_lent() { return false; }

// The handler runs on the main thread here, where the terminal can be given
// back whole.
void ctrl_end() {
    ConsoleExit();
    platform_exit(0);
}

void quit_by_signal(int signal) {
    preserve_all();
    ConsoleExit();
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(signal);
    _exit(128 + signal); // a signal whose default is not to end the program
}

namespace {

enum ShellRun { SHELL_NOT_STARTED, SHELL_RAN, SHELL_STOPPED, SHELL_CLOSED };

// Waits for the child to end, or for a close signal: the terminal that went
// away or an order to end is not put off until the child is done.  The end
// of the child wakes the same pipe the signals do.  False when the close
// came first, the child still running.
bool wait_for_child(pid_t pid, int *status) {
    if (signal_pipe[0] < 0) {
        while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
        }
        return true;
    }
    struct sigaction action = {}, old;
    action.sa_handler = on_child_end;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &action, &old);
    bool ended = false;
    while (!ended) {
        drain_signal_pipe(); // what a signal asks stays noted in its flag
        pid_t got = waitpid(pid, status, WNOHANG);
        ended = got == pid || (got < 0 && errno != EINTR);
        if (ended || (close_pending && handler_installed)) break;
        struct pollfd wake = {signal_pipe[0], POLLIN, 0};
        poll(&wake, 1, -1);
    }
    sigaction(SIGCHLD, &old, nullptr);
    return ended;
}

// The close event, taken at once: the buffers are preserved and the editor
// ends, leaving the child to the end of the terminal.
[[noreturn]] void close_now() {
    ctrl_handler(CTRL_EVENT_CLOSE);
    platform_exit(0);
}

// The child runs "/bin/sh -c" with the text as one argument: the shell sees
// it exactly as typed, with no quoting to get wrong.  The editor waits for
// it, unless told to end meanwhile; its exit status plays no part, but an
// end by a signal (the user's Ctrl-C) is told apart.
ShellRun run_shell(const std::string &command, const posix_spawn_file_actions_t *actions) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int s : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ}) sigaddset(&defaults, s);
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

    std::string text = command;
    char shell[] = "sh", option[] = "-c";
    char *argv[] = {shell, option, text.data(), nullptr};
    pid_t pid;
    int failed = posix_spawn(&pid, "/bin/sh", actions, &attributes, argv, environ);
    int status = 0;
    bool ended = true;
    if (!failed) {
        ctrl_child_running(true);
        ended = wait_for_child(pid, &status);
        ctrl_child_running(false);
    }
    sigaction(SIGINT, &old_interrupt, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    posix_spawnattr_destroy(&attributes);
    if (failed) return SHELL_NOT_STARTED;
    if (!ended) return SHELL_CLOSED;
    return WIFSIGNALED(status) ? SHELL_STOPPED : SHELL_RAN;
}

std::string native(const char16_t *text) { return from_utf16(std::u16string_view(text, wstr_len(text))); }

} // namespace

int run_command(const char16_t *command_line) {
    ShellRun run = run_shell(native(command_line), nullptr);
    if (run == SHELL_CLOSED) close_now();
    return run == SHELL_NOT_STARTED ? 1 : 0;
}

const char16_t filter_line_end[] = u"\n";

// The child reads the input from its start; the output is left at its start
// for the editor to read back.
bool spawn_filter(const char16_t *command, FILE *input, FILE *output) {
    int in = fileno(input), out = fileno(output);
    if (lseek(in, 0, SEEK_SET) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, out, 2);
    // The terminal stays the editor's, but Ctrl-C typed meanwhile is for the
    // filter; one stopped so leaves the lines as they were.
    terminal_signal_keys(true);
    ShellRun run = run_shell(native(command), &actions);
    terminal_signal_keys(false);
    posix_spawn_file_actions_destroy(&actions);
    if (run == SHELL_CLOSED) {
        // The preserve files keep the text the filter's files hold.
        filter_remove_temporaries();
        close_now();
    }
    return run == SHELL_RAN && lseek(out, 0, SEEK_SET) == 0;
}
