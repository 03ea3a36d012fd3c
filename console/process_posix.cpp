// Child processes and the asynchronous signals on POSIX.  SIGHUP (the
// terminal went away), SIGTERM and the others whose default would end the
// editor with nothing kept (SIGUSR1, SIGUSR2, SIGALRM) stand for the
// console's close event, SIGQUIT for a quit that keeps the user's text,
// SIGINT for an interrupt, never an exit, SIGTSTP for a stop that gives the
// terminal back first and SIGCONT for taking it again.  Their handler only notes them,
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
#include <time.h>
#include <unistd.h>

#include "console/console.h"
#include "console/locale.h"
#include "console/platform.h"
#include "console/posix.h"
#include "console/process_platform.h"
#include "console/shellquote.h"
#include "files/preserve.h"
#include "text/growstring.h"
#include "text/model.h"

extern char **environ;

namespace {

int signal_pipe[2] = {-1, -1};
volatile sig_atomic_t close_pending = 0;
volatile sig_atomic_t quit_pending = 0;
volatile sig_atomic_t interrupt_pending = 0;
volatile sig_atomic_t stop_pending = 0;
volatile sig_atomic_t continue_pending = 0;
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
    else if (signal == SIGTSTP)
        stop_pending = 1;
    else if (signal == SIGCONT)
        continue_pending = 1;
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
    for (int s : {SIGHUP, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGQUIT, SIGINT, SIGTSTP, SIGCONT})
        sigaction(s, &action, nullptr);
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
    if (stop_pending) {
        stop_pending = 0;
        return SIGNAL_STOP;
    }
    if (continue_pending) {
        continue_pending = 0;
        return SIGNAL_CONTINUE;
    }
    return SIGNAL_NONE;
}

void ctrl_continue_forget() { continue_pending = 0; }

// The handler here only ever sees the close event, which takes the console
// back from whoever has it.
bool console_lent() { return false; }

// The handler runs on the main thread here, where the terminal can be given
// back whole.
void ctrl_end() {
    ConsoleExit();
    end_child_group();
    platform_exit(0);
}

void quit_by_signal(int signal) {
    preserve_all();
    ConsoleExit();
    end_child_group();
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

// The child runs in a process group of its own, which has the terminal's
// foreground while it runs if the editor had it: Ctrl-C, Ctrl-\ and Ctrl-Z
// typed meanwhile reach the child's group alone, and when the editor ends
// while the child runs the whole group can be ended with it.
struct RunningChild {
    pid_t group = 0;          // the child's pid and its group's; 0 while none runs
    int terminal = -1;        // the terminal whose foreground it has, or -1
    bool screen_kept = false; // the editor's screen stays up meanwhile (a filter)
};
RunningChild child;

// How long a child's group is given to end before it is killed.
constexpr int END_GRACE_MS = 500;
constexpr int END_STEP_MS = 10;

// Moving the foreground from a group that does not have it would stop the
// editor with SIGTTOU, unless that is blocked.
void give_terminal(int terminal, pid_t group) {
    if (terminal < 0) return;
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &old);
    tcsetpgrp(terminal, group);
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

int foreground_terminal() { return isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp() ? STDIN_FILENO : -1; }

void take_terminal_back() { give_terminal(child.terminal, getpgrp()); }

// The child stopped.  By Ctrl-Z typed at the terminal it has, or by a stop
// of the editor's that was handed on to it, the editor stops with it, as
// one job of the user's shell, and once that goes on the child gets the
// terminal again and goes on too.  Where the editor cannot stop, the child
// goes on at once, or each would wait for the other; one stopped from
// outside is left to whoever stopped it.
void child_stopped(int signal) {
    take_terminal_back();
    bool waits_for_terminal = signal == SIGTTIN || signal == SIGTTOU;
    bool stopped_with_it = !waits_for_terminal && terminal_suspend();
    if (stopped_with_it && child.screen_kept) screen_taken_again();
    // Nor is one woken that would only stop again, for a terminal it
    // cannot be given.
    if (!stopped_with_it && (signal == SIGSTOP || (waits_for_terminal && child.terminal < 0))) return;
    give_terminal(child.terminal, child.group);
    kill(-child.group, SIGCONT);
}

// Waits for the child to end, or for a close signal: the terminal that went
// away or an order to end is not put off until the child is done.  The end
// or stop of the child wakes the same pipe the signals do.  False when the
// close came first, the child still running.
bool wait_for_child(pid_t pid, int *status) {
    if (signal_pipe[0] < 0) {
        while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
        }
        return true;
    }
    struct sigaction action = {}, old;
    action.sa_handler = on_child_end;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGCHLD, &action, &old);
    bool ended = false;
    int watched = child.terminal;
    while (!ended) {
        drain_signal_pipe(); // what a signal asks stays noted in its flag
        pid_t got = waitpid(pid, status, WNOHANG | WUNTRACED);
        if (got == pid && WIFSTOPPED(*status)) {
            child_stopped(WSTOPSIG(*status));
            continue;
        }
        ended = got == pid || (got < 0 && errno != EINTR);
        if (ended || (close_pending && handler_installed)) break;
        if (stop_pending && handler_installed) {
            // As Ctrl-Z typed now would: it reaches the child, and the
            // editor stops once the child has.
            stop_pending = 0;
            kill(-pid, SIGTSTP);
        }
        // The terminal that hangs up while the child has its foreground
        // signals the child's group, not the editor's: the hangup is seen
        // on the terminal itself.
        struct pollfd wake[2] = {{signal_pipe[0], POLLIN, 0}, {watched, 0, 0}};
        if (poll(wake, 2, -1) > 0 && (wake[1].revents & (POLLHUP | POLLERR))) {
            watched = -1; // told once; before the handler is installed it waits for the child
            close_pending = 1;
        }
    }
    sigaction(SIGCHLD, &old, nullptr);
    return ended;
}

// The close event, taken at once: the buffers are preserved and the editor
// ends, and the child's group with it.
[[noreturn]] void close_now() {
    ctrl_handler(CTRL_EVENT_CLOSE);
    platform_exit(0);
}

// The child runs "/bin/sh -c" with the text as one argument: the shell sees
// it exactly as typed, with no quoting to get wrong.  Its standard input and
// output are the files given (-1: the editor's own), its errors go with its
// output.  The editor waits for it, unless told to end meanwhile; its exit
// status plays no part, but an end by a signal (the user's Ctrl-C) is told
// apart.
ShellRun run_shell(const std::string &command, int input, int output) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int s : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ}) sigaddset(&defaults, s);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    // The child takes the foreground itself before it runs anything, where
    // the C library can do that, so that nothing it reads from the terminal
    // stops it; that comes before its standard input becomes a file.
    int terminal = foreground_terminal();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 35))
    bool child_takes_terminal = terminal >= 0 && posix_spawn_file_actions_addtcsetpgrp_np(&actions, terminal) == 0;
#else
    bool child_takes_terminal = false;
#endif
    if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, 0);
    if (output >= 0) {
        posix_spawn_file_actions_adddup2(&actions, output, 1);
        posix_spawn_file_actions_adddup2(&actions, output, 2);
    }

    // Ctrl-C and Ctrl-\ typed at the terminal reach the child's group; while
    // it runs the editor is not meant by them even where it shares it.
    struct sigaction ignore = {}, old_interrupt, old_quit;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_interrupt);
    sigaction(SIGQUIT, &ignore, &old_quit);

    std::string text = command;
    char shell[] = "sh", option[] = "-c";
    char *argv[] = {shell, option, text.data(), nullptr};
    pid_t pid;
    int failed = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
    int status = 0;
    bool ended = true;
    if (!failed) {
        child.group = pid;
        child.terminal = terminal;
        child.screen_kept = input >= 0;
        if (!child_takes_terminal) give_terminal(terminal, pid);
        ctrl_child_running(true);
        ended = wait_for_child(pid, &status);
        ctrl_child_running(false);
        // One still running is ended with the editor, which is about to end.
        take_terminal_back();
        if (ended) child.group = 0;
    }
    sigaction(SIGINT, &old_interrupt, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed) return SHELL_NOT_STARTED;
    if (!ended) return SHELL_CLOSED;
    return WIFSIGNALED(status) ? SHELL_STOPPED : SHELL_RAN;
}

std::string native(const char16_t *text) { return from_utf16(std::u16string_view(text, wstr_len(text))); }

} // namespace

void end_child_group() {
    pid_t group = child.group;
    if (group <= 0) return;
    child.group = 0;
    for (int s : {SIGHUP, SIGTERM, SIGCONT}) kill(-group, s);
    for (int waited = 0; waited < END_GRACE_MS; waited += END_STEP_MS) {
        waitpid(group, nullptr, WNOHANG); // the child stays in its group until it is reaped
        if (kill(-group, 0) < 0 && errno == ESRCH) return;
        struct timespec step = {0, END_STEP_MS * 1000000L};
        nanosleep(&step, nullptr);
    }
    kill(-group, SIGKILL);
}

// /bin/sh runs the setting as a command of its own, arguments and all: a
// POSIX shell takes the command after "-c" as a single word, so the text is
// quoted for the shell in "shell" to see it exactly as typed.
int run_command(const char16_t *shell, const char16_t *command) {
    GrowString line = {};
    bool composed =
        command ? gs_format(&line, u"%s -c ", shell) && quote_for_sh(&line, command) : gs_format(&line, u"%s", shell);
    const char16_t *text = gs_text(&line);
    if (!composed || text != line.chars) {
        gs_free(&line);
        return 1;
    }
    ShellRun run = run_shell(native(text), -1, -1);
    gs_free(&line);
    if (run == SHELL_CLOSED) close_now();
    return run == SHELL_NOT_STARTED ? 1 : 0;
}

const char16_t filter_line_end[] = u"\n";

// The child reads the input from its start; the output is left at its start
// for the editor to read back.
bool spawn_filter(const char16_t *command, FILE *input, FILE *output) {
    int in = fileno(input), out = fileno(output);
    if (lseek(in, 0, SEEK_SET) != 0) return false;
    // The terminal stays the editor's, but Ctrl-C typed meanwhile is for the
    // filter; one stopped so leaves the lines as they were.
    terminal_signal_keys(true);
    ShellRun run = run_shell(native(command), in, out);
    terminal_signal_keys(false);
    if (run == SHELL_CLOSED) {
        // The preserve files keep the text the filter's files hold.
        filter_remove_temporaries();
        close_now();
    }
    return run == SHELL_RAN && lseek(out, 0, SEEK_SET) == 0;
}
