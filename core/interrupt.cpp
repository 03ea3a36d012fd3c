// The stop that a long command looks for as it goes.
#include "console/console.h"
#include "core/input.h"

// Once asked, the answer stays until the command is over, so that every
// loop it is nested in stops too.
bool interrupt_requested() {
    if (interrupted) return true;
    if (!ConsoleInterruptPending()) return false;
    interrupted = 1;
    report_interrupt = 1;
    return true;
}
