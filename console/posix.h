// What the POSIX platform files share among themselves beyond the portable
// interfaces: the program's name as started, and the close signals that the
// terminal's key wait turns into the console's close event.
#pragma once

// argv[0], set by main before anything else runs.
extern const char *posix_argv0;

// Starts catching the close signals (noting them only) if nothing did yet,
// so that none ends the program with the terminal still raw.
void ctrl_signals_catch();
// A descriptor that becomes readable when SIGHUP or SIGTERM arrives; -1
// before the signals are caught.
int ctrl_signal_fd();
// The control event a caught signal stands for (2, the console's close),
// once the handler is installed; -1 when none is waiting.  Reading it
// empties the descriptor above.
int ctrl_signal_take();
