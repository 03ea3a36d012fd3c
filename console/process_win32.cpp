// Child processes and console control events on Win32.
#include "console/process.h"

#include <atomic>
#include <cstdio>
#include <io.h>

#include "console/childcommand.h"
#include "console/handle_win32.h"
#include "console/process_platform.h"
#include "text/growstring.h"
#include "text/model.h"

namespace {

// An event that ends the editor while it has the console is handed to the
// main thread, which stops the command under way (it looks for the event as
// for a Ctrl-C) and preserves the buffers between two commands, when they
// are whole.  A main thread that does not come in time (a write that cannot
// stop) leaves the end to the handler's thread, as while the console is
// lent.  The thread that takes the end first acts; the other waits for the
// process to end.
constexpr DWORD HANDOVER_MS = 2000; // of the five seconds the system gives a close
std::atomic<bool> end_asked{false};
std::atomic<bool> end_taken{false};

[[noreturn]] void wait_for_the_end() {
    for (;;) Sleep(INFINITE);
}

// Once handed over the event ends the editor, even if the console was lent
// meanwhile: the main thread stops every command for it from then on.
[[noreturn]] void hand_over_the_end() {
    end_asked.store(true);
    for (DWORD waited = 0; waited < HANDOVER_MS && !end_taken.load(); waited += 10) Sleep(10);
    if (end_taken.exchange(true)) wait_for_the_end();
    ctrl_preserve_and_end();
}

// A Ctrl-C or Ctrl-Break reaches every process on the console, each on a
// thread of its own: the child may be gone, and the editor back at its
// keys, before the editor's copy of the event is handled.  A copy that comes
// that late was still meant for the child.
constexpr ULONGLONG LATE_COPY_MS = 3000;
std::atomic<ULONGLONG> child_ended_at{0};

bool meant_for_a_child(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return false;
    ULONGLONG ended = child_ended_at.load();
    return ended != 0 && GetTickCount64() - ended < LATE_COPY_MS;
}

// Called on a thread the system starts for the event, while the main thread
// may be anywhere.
BOOL WINAPI console_control(DWORD event) {
    if (meant_for_a_child(event)) return TRUE;
    bool away = ctrl_console_away();
    if (away || ctrl_action(event, away) != CTRL_PRESERVE_AND_END) return ctrl_handler(event) ? TRUE : FALSE;
    hand_over_the_end();
}

// How a process ends that Ctrl-C or Ctrl-Break stopped; the command
// interpreter hands it on as its own.
constexpr DWORD STOPPED_BY_CONTROL_EVENT = 0xC000013A;

// Each child runs in a job object of its own, with whatever it starts, so
// that an end of the editor while it runs can end them all.  A job of its
// own because what a command leaves running once it is done (a program it
// started) is not the editor's to end later.  The child starts suspended
// and is put in the job before it runs anything; where that is refused (an
// old system that nests no jobs) it runs without one.
std::atomic<HANDLE> running_job{nullptr};

void run_in_a_job(const PROCESS_INFORMATION &child) {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job && !AssignProcessToJobObject(job, child.hProcess)) {
        CloseHandle(job);
        job = nullptr;
    }
    running_job.store(job);
    ResumeThread(child.hThread);
}

// The process may end while the handler's thread ends the job: whichever
// takes the handle first has it.
void job_done() {
    HANDLE job = running_job.exchange(nullptr);
    if (job) CloseHandle(job);
}

// The editor ends while a child runs: after the preserve copies, the child
// and all it started end too.
void end_running_job() {
    HANDLE job = running_job.exchange(nullptr);
    if (job) TerminateJobObject(job, 1);
}

// The child shares the editor's console, and Ctrl-C or Ctrl-Break typed while
// it runs reach both: the handler leaves them to the child meanwhile.  False
// when one of them stopped it.
bool wait_for_child(const PROCESS_INFORMATION &child) {
    run_in_a_job(child);
    CloseHandle(child.hThread);
    ctrl_child_running(true);
    WaitForSingleObject(child.hProcess, INFINITE);
    child_ended_at.store(GetTickCount64());
    job_done();
    ctrl_child_running(false);
    DWORD status = 0;
    bool stopped = GetExitCodeProcess(child.hProcess, &status) && status == STOPPED_BY_CONTROL_EVENT;
    CloseHandle(child.hProcess);
    return !stopped;
}

} // namespace

bool console_lent() { return win32_console_lent(); }

void ctrl_handler_install() { SetConsoleCtrlHandler(console_control, TRUE); }

void ctrl_handler_remove() { SetConsoleCtrlHandler(console_control, FALSE); }

bool win32_end_pending() { return end_asked.load(); }

void win32_end_if_pending() {
    if (!end_asked.load()) return;
    if (end_taken.exchange(true)) wait_for_the_end();
    ctrl_preserve_and_end();
}

// The output buffer and the colours belong to the main thread, which may be
// using them: only the input mode is given back, and nothing that fails here
// may turn into a report.  The main thread may also hold a lock of the C
// library that an orderly exit would wait for (a stream it is writing):
// the preserve files are closed, and the process ends at once.
void ctrl_end() {
    win32_console_release();
    end_running_job();
    TerminateProcess(GetCurrentProcess(), 0);
    ExitProcess(0); // only if the system refused the first
    __builtin_unreachable();
}

namespace {

// Where the filters' interpreter is, and a bare name in "shell".
bool system_folder(GrowString *folder) {
    wchar_t path[MAX_PATH + 1];
    UINT n = GetSystemDirectoryW(path, MAX_PATH + 1);
    return n > 0 && n <= MAX_PATH && gs_append(folder, reinterpret_cast<const char16_t *>(path), n) &&
           gs_text(folder) == folder->chars;
}

// The program's path goes as the application name, so the system looks for
// it nowhere, and quoted first on the command line the program reads.
// CreateProcessW may write into the command line: the string's own storage,
// terminated, is given.
bool start_child(const GrowString &program, GrowString *line, SECURITY_ATTRIBUTES *inheritable,
                 const STARTUPINFOW &start, PROCESS_INFORMATION *child) {
    STARTUPINFOW info = start;
    return CreateProcessW(win32_wide(program.chars), win32_wide(line->chars), inheritable, inheritable, TRUE,
                          CREATE_SUSPENDED, nullptr, nullptr, &info, child) != 0;
}

// The program and its command line, both terminated in their own storage.
bool child_of(GrowString *program, GrowString *line, const char16_t *command) {
    return gs_text(program) == program->chars && child_command_line(line, program->chars, command) &&
           gs_text(line) == line->chars;
}

} // namespace

// The child shares the editor's console: its input is ours, its output and
// errors go to our standard output.  Its exit status plays no part.
int run_command(const char16_t *shell, const char16_t *command) {
    GrowString folder = {}, program = {}, line = {};
    bool ready =
        system_folder(&folder) && shell_program(&program, shell, folder.chars) && child_of(&program, &line, command);
    SECURITY_ATTRIBUTES inheritable = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = start.hStdOutput;
    PROCESS_INFORMATION child;
    bool started = ready && start_child(program, &line, &inheritable, start, &child);
    gs_free(&folder);
    gs_free(&program);
    gs_free(&line);
    if (!started) return 1;
    wait_for_child(child);
    return 0;
}

namespace {

// The child's copy of a stream's handle, sharing its position.
HANDLE inheritable_copy(FILE *stream) {
    HANDLE own = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (own == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return INVALID_HANDLE_VALUE;
    return copy;
}

// The filter always runs through the system's cmd.exe, whatever "shell"
// names.  It is false when the command could not start or Ctrl-C stopped it.
bool start_filter(const char16_t *command, HANDLE input, HANDLE output) {
    GrowString folder = {}, program = {}, line = {};
    bool started = false;
    if (system_folder(&folder) && filter_program(&program, folder.chars) && child_of(&program, &line, command)) {
        STARTUPINFOW start = {};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = input;
        start.hStdOutput = output;
        start.hStdError = output;
        PROCESS_INFORMATION child;
        started = start_child(program, &line, nullptr, start, &child);
        if (started) started = wait_for_child(child);
    }
    gs_free(&folder);
    gs_free(&program);
    gs_free(&line);
    return started;
}

} // namespace

const char16_t filter_line_end[] = u"\r\n";

// The child reads the input from its start; the output is left at its start
// for the editor to read back.
bool spawn_filter(const char16_t *command, FILE *input, FILE *output) {
    if (_lseeki64(_fileno(input), 0, SEEK_SET) != 0) return false;
    HANDLE in = inheritable_copy(input);
    if (in == INVALID_HANDLE_VALUE) return false;
    HANDLE out = inheritable_copy(output);
    if (out == INVALID_HANDLE_VALUE) {
        CloseHandle(in);
        return false;
    }
    // The editor's screen stays shown: the filter reads and writes the files
    // alone, and the user's screen would only flash up while it ran.  Ctrl-C
    // typed meanwhile is for the filter, and one stopped so leaves the lines
    // as they were.
    win32_console_signal_keys(true);
    bool ran = start_filter(command, in, out);
    win32_console_signal_keys(false);
    bool closed = CloseHandle(in) != 0;
    closed = CloseHandle(out) != 0 && closed;
    return ran && closed && _lseeki64(_fileno(output), 0, SEEK_SET) == 0;
}
