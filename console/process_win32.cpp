// Child processes and console control events on Win32.
#include "console/process.h"

#include "console/handle_win32.h"
#include "text/model.h"

namespace {

BOOL WINAPI console_control(DWORD event) { return ctrl_handler(event) ? TRUE : FALSE; }

} // namespace

void ctrl_handler_install() { SetConsoleCtrlHandler(console_control, TRUE); }

void ctrl_handler_remove() { SetConsoleCtrlHandler(console_control, FALSE); }

// The child shares the editor's console: its input is ours, its output and
// errors go to our standard output.  Its exit status plays no part.
int run_command(const char16_t *command_line) {
    // CreateProcessW may write into the command line it is given.
    char16_t *line = dup_string(command_line);
    if (!line) return 1;
    SECURITY_ATTRIBUTES inheritable = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = start.hStdOutput;
    PROCESS_INFORMATION child;
    BOOL started = CreateProcessW(nullptr, win32_wide(line), &inheritable, &inheritable, TRUE, 0, nullptr, nullptr,
                                  &start, &child);
    free_mem(line);
    if (!started) return 1;
    CloseHandle(child.hThread);
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hProcess);
    return 0;
}
