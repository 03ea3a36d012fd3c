// The fatal signals: a fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL) or an abort.
// The program cannot go on, but the user's terminal and text can still be
// saved: the terminal is put back first, since that needs nothing but two
// system calls, then the modified buffers are preserved, which needs the
// editor's own state and may fail on it; then the signal takes its course,
// a core included where the system keeps one.
#include <csignal>
#include <cstddef>
#include <initializer_list>
#include <unistd.h>

#include "console/posix.h"
#include "files/preserve.h"

namespace {

void (*restore_terminal)() = nullptr;

// A fault from running out of stack still finds room for the handler.
constexpr size_t HANDLER_STACK = 256 * 1024;
alignas(16) char handler_stack[HANDLER_STACK];
constexpr unsigned PRESERVE_SECONDS = 10;

void on_fatal_signal(int signal) {
    // The handler was reset on entry: a second fault in here ends the
    // program at once, as the first would have.
    if (restore_terminal) restore_terminal();
    // A fault inside the allocator leaves its lock held, and the preserve
    // would wait on it for ever: the alarm ends that wait.  Its signal is
    // otherwise taken for an order to end in good order, so it gets its
    // default back first.
    struct sigaction end = {};
    end.sa_handler = SIG_DFL;
    sigemptyset(&end.sa_mask);
    sigaction(SIGALRM, &end, nullptr);
    alarm(PRESERVE_SECONDS);
    preserve_all(false); // the terminal is the shell's again: nothing is drawn
    end_child_group();
    raise(signal); // delivered with the default action once this returns
}

} // namespace

void fatal_signals_catch(void (*restore)()) {
    restore_terminal = restore;
    stack_t stack = {};
    stack.ss_sp = handler_stack;
    stack.ss_size = sizeof handler_stack;
    sigaltstack(&stack, nullptr);
    struct sigaction action = {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(s, &action, nullptr);
}
