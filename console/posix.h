// What the POSIX platform files share among themselves beyond the portable
// interfaces: the program's name as started, and the signals that the
// terminal's key wait turns into the console's events.
#pragma once

// argv[0], set by main before anything else runs.
extern const char *posix_argv0;

// Starts catching SIGHUP, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGQUIT and
// SIGINT (noting them only) if nothing did yet, so that none ends the program
// with the terminal still raw.
void ctrl_signals_catch();
// A descriptor that becomes readable when one of them arrives; -1 before
// the handler is installed.
int ctrl_signal_fd();
// What a noted signal asks of the key wait, once the handler is installed:
// SIGQUIT the quit, SIGINT an interrupt, the others the console's close
// event.  Reading it empties the descriptor above.
enum CtrlSignal { SIGNAL_NONE, SIGNAL_INTERRUPT, SIGNAL_CLOSE, SIGNAL_QUIT };
CtrlSignal ctrl_signal_take();
// Preserves the modified buffers, gives the console back and ends the
// program as the signal's default action does.
[[noreturn]] void quit_by_signal(int signal);

// Catches the signals of a fault or an abort: the handler puts the terminal
// back with restore_terminal (which may make only the system calls allowed
// in a signal handler), preserves the modified buffers as well as it can,
// and ends the program as the signal means.
void fatal_signals_catch(void (*restore_terminal)());

// Turns the terminal's signal keys (Ctrl-C, Ctrl-\) on or off while the
// editor has it in raw mode, so that a child it waits for can be stopped.
void terminal_signal_keys(bool on);
