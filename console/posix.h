// What the POSIX platform files share among themselves beyond the portable
// interfaces: the program's name as started, and the signals that the
// terminal's key wait turns into the console's events.
#pragma once

// argv[0], set by main before anything else runs.
extern const char *posix_argv0;

// Starts catching SIGHUP, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGQUIT,
// SIGINT, SIGTSTP and SIGCONT (noting them only) if nothing did yet, so that
// none ends or stops the program with the terminal still raw.
void ctrl_signals_catch();
// A descriptor that becomes readable when one of them arrives; -1 before
// the handler is installed.
int ctrl_signal_fd();
// What a noted signal asks of the key wait, once the handler is installed:
// SIGQUIT the quit, SIGINT an interrupt, SIGTSTP a stop as Ctrl-Z makes one,
// SIGCONT the terminal taken again after a stop the editor did not make
// itself, the others the console's close event.  Reading it empties the
// descriptor above.
enum CtrlSignal { SIGNAL_NONE, SIGNAL_INTERRUPT, SIGNAL_CLOSE, SIGNAL_QUIT, SIGNAL_STOP, SIGNAL_CONTINUE };
CtrlSignal ctrl_signal_take();
// Forgets a SIGCONT noted so far: the editor's own stop takes the terminal
// again by itself.
void ctrl_continue_forget();
// Preserves the modified buffers, gives the console back and ends the
// program as the signal's default action does.
[[noreturn]] void quit_by_signal(int signal);

// Ends the process group of the child that runs, if one does, for an end
// of the editor that does not wait for it: a hangup and a termination, and
// after a short grace a kill.  Makes only the calls a signal handler may.
void end_child_group();

// Catches the signals of a fault or an abort: the handler puts the terminal
// back with restore_terminal (which may make only the system calls allowed
// in a signal handler), preserves the modified buffers as well as it can,
// and ends the program as the signal means.
void fatal_signals_catch(void (*restore_terminal)());

// Stops the editor as a job of the user's shell, as Ctrl-Z does: the
// terminal given back (its modes, the shell's screen) for the time, taken
// again when the job goes on, and the screen redrawn at the next key wait.
// False, and nothing done, where no shell with job control could bring it
// back.
bool terminal_suspend();

// Turns the terminal's signal keys (Ctrl-C, Ctrl-\) on or off while the
// editor has it in raw mode, so that a child it waits for can be stopped.
void terminal_signal_keys(bool on);
