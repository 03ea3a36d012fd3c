// Child processes and the ways the editor ends.
#pragma once

#include <cstdint>
#include <cstdio>

#include "text/model.h"

// Runs the command through the shell, or the shell alone when the command
// is null, on the editor's console, and waits for it; 1 when it could not be
// started.  The child's own status plays no part.
int run_command(const char16_t *shell, const char16_t *command);

// The console's control events, numbered as the system numbers them.
enum : uint32_t {
    CTRL_EVENT_C = 0,
    CTRL_EVENT_BREAK = 1,
    CTRL_EVENT_CLOSE = 2,
    CTRL_EVENT_LOGOFF = 5,
    CTRL_EVENT_SHUTDOWN = 6,
};
enum CtrlAction {
    CTRL_NOT_OURS,        // left to the system's next handler
    CTRL_IGNORED,         // taken, and nothing done
    CTRL_PRESERVE_AND_END // the modified buffers preserved, the editor ended with status 0
};
// What the event does, by whether the console is lent (to a child the editor
// waits for, or to the prompt after it): Ctrl-C and Ctrl-Break typed then
// are not the editor's.
CtrlAction ctrl_action(uint32_t event, bool console_lent);
// Marks the time a child started by the editor runs; the handler may read
// it from another thread.
void ctrl_child_running(bool running);
// True while the console is out of the editor's hands: lent, or shared with
// a child that runs.
bool ctrl_console_away();
// Acts on the event as ctrl_action says; true when it was taken.  It may run
// on a thread of its own: it draws nothing and leaves the console's output
// to the main thread.
bool ctrl_handler(uint32_t event);
// What the handler does for an event that ends the editor, whoever calls it.
[[noreturn]] void ctrl_preserve_and_end();
void ctrl_handler_install();
void ctrl_handler_remove();
// The platform's end after the control handler preserved the buffers: the
// console given back as well as that can be done from the handler's thread.
[[noreturn]] void ctrl_end();
[[noreturn]] void editor_exit(int status);

struct Window;
struct Line;
struct TextFile;

// A name for a temporary or preserve file: the base's last component in the
// home directory, with the first free suffix '.$$$', '.$$1', ...  The
// caller owns it; null when memory ran out.
char16_t *temp_name(const char16_t *base);
// Where a private file is made: the home directory, or the temporary
// directory when the home directory cannot take it.
enum TempPlace { TEMP_HOME, TEMP_FALLBACK };
// Creates the first of those names that nothing holds, exclusively and for
// its owner alone (files/private.h), open for reading and writing; *created
// gets its name (owned).  Null when no file could be made there.
FILE *temp_create(const char16_t *base, TempPlace place, char16_t **created);
// A copy that is to take such a name is written first under a name of its
// own, private and made as exclusively, which no start takes for a copy
// (".name.qomP-N~", files/leftovers.h); *created gets it (owned).
FILE *temp_begin(const char16_t *base, TempPlace place, char16_t **created);
// Gives the complete file the first of the names temp_create would try that
// nothing holds, never one that something took meanwhile: that name (owned),
// or null when none could be given.
char16_t *temp_finish(const char16_t *temp, const char16_t *base, TempPlace place);
// The directory of the place, ending in its separator (empty for the
// current directory); owned, null when there is none or no memory.
char16_t *temp_folder(TempPlace place);

// What the writer and reader below work on: the lines from first up to,
// not including, stop go to the command (none when first is stop), and
// what it prints comes back as a chain of new lines, one a line it ended
// with a carriage return, a line feed or both.
struct FilterRun {
    Line *first;
    Line *stop;
    LineChain output; // not yet in any buffer
};
int32_t filter_write_range(TextFile *file, void *run);
int32_t filter_read_lines(TextFile *file, void *run);

// Runs the command with what the writer puts in a temporary file as its
// input, and hands its output and errors to the reader.  Writer and reader
// answer -1 on failure.  True when the command ran and its output was read.
using FilterWriter = int32_t (*)(TextFile *file, void *context);
using FilterReader = int32_t (*)(TextFile *file, void *context);
bool run_filter(const char16_t *command, FilterWriter writer, FilterReader reader, void *context);

// The lines a filter replaces: first up to, not including, stop, in the
// window's buffer.  Null while no range has been named.
extern Window *filter_window;
extern Line *filter_first;
extern Line *filter_stop;
// Names the range from first to last inclusive, in either order.
void set_filter_range(Window *window, Line *first, Line *last);
void reset_filter_range();
// Replaces the filter range set by the "!" commands by the command's output.
void filter_lines(Window *window, const char16_t *command);
