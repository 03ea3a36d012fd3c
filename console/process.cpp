// The ways the editor ends and the filtering of line ranges, shared by
// every platform.
#include "console/process.h"

#include <atomic>

#include "console/console.h"
#include "console/platform.h"
#include "console/process_platform.h"
#include "core/input.h"
#include "display/cursor.h"
#include "display/message.h"
#include "display/resize.h"
#include "display/screen.h"
#include "display/windows.h"
#include "files/preserve.h"
#include "files/textfile.h"
#include "normal/normal.h"
#include "text/growstring.h"
#include "text/model.h"
#include "undo/undo.h"

namespace {

std::atomic<bool> child_runs{false};

} // namespace

// While the editor reads keys Ctrl-C is a key, not an event; what arrives as
// an event comes from a console handed over, to a child or to the prompt
// after it, where it is not meant to end the editor.  The end of the console
// or of the session spares nobody: the text is kept first.
CtrlAction ctrl_action(uint32_t event, bool console_lent) {
    switch (event) {
    case CTRL_EVENT_C:
    case CTRL_EVENT_BREAK: return console_lent ? CTRL_IGNORED : CTRL_PRESERVE_AND_END;
    case CTRL_EVENT_CLOSE:
    case CTRL_EVENT_LOGOFF:
    case CTRL_EVENT_SHUTDOWN: return CTRL_PRESERVE_AND_END;
    default: return CTRL_NOT_OURS;
    }
}

void ctrl_child_running(bool running) { child_runs.store(running); }

bool ctrl_console_away() { return child_runs.load() || console_lent(); }

// The main thread may be in the middle of drawing: the copies are made
// without a message, and the screen is not touched.
bool ctrl_handler(uint32_t event) {
    switch (ctrl_action(event, ctrl_console_away())) {
    case CTRL_NOT_OURS: return false;
    case CTRL_IGNORED: return true;
    case CTRL_PRESERVE_AND_END: break;
    }
    ctrl_preserve_and_end();
}

void ctrl_preserve_and_end() {
    preserve_all(false);
    ctrl_end();
}

void screen_taken_again() {
    if (current_window) screen_resized();
}

void editor_exit(int status) {
    ConsoleGoto(console_rows - 1, 0);
    ConsoleExit();
    platform_exit(status);
}

Window *filter_window = nullptr;
Line *filter_first = nullptr;
Line *filter_stop = nullptr;

void reset_filter_range() {
    filter_window = nullptr;
    filter_first = nullptr;
    filter_stop = nullptr;
}

void set_filter_range(Window *window, Line *first, Line *last) {
    if (line_before(last, first)) {
        Line *t = first;
        first = last;
        last = t;
    }
    filter_window = window;
    filter_first = first;
    filter_stop = line_next(last);
}

int32_t filter_write_range(TextFile *file, void *context) {
    auto *run = static_cast<FilterRun *>(context);
    int32_t sent = 0;
    for (Line *line = run->first; line != run->stop; line = line_next(line), sent++)
        if (text_puts(line->text, file) < 0 || text_puts(filter_line_end, file) < 0) return -1;
    return sent;
}

namespace {

bool add_line(FilterRun *run, GrowString *text) {
    const char16_t *chars = gs_text(text);
    Line *line = new_line(static_cast<int32_t>(text->length) + 1);
    gs_clear(text);
    if (!line) return false;
    wstr_copy(line->text, chars);
    chain_append(&run->output, line);
    return true;
}

} // namespace

// Carriage return, line feed and the pair of both each end a line: a
// command that ends its lines with line feeds alone (every POSIX tool)
// must not come back as one long line.
int32_t filter_read_lines(TextFile *file, void *context) {
    auto *run = static_cast<FilterRun *>(context);
    GrowString text = {};
    bool after_return = false, ok = true, open = false;
    for (int32_t c = text_getc(file); ok && c >= 0; c = text_getc(file)) {
        bool pair = c == 10 && after_return;
        after_return = c == 13;
        if (c == 0 || pair) continue;
        if (c == 10 || c == 13) {
            ok = add_line(run, &text) && !interrupt_requested();
            open = false;
        } else {
            ok = gs_putc(&text, static_cast<char16_t>(c));
            open = true;
        }
    }
    if (ok && open) ok = add_line(run, &text);
    gs_free(&text);
    if (ok) return run->output.count;
    free_lines(run->output.first);
    run->output = LineChain{};
    return -1;
}

namespace {

// The output takes the place of the range as one change, with the cursor
// on its first line.
void put_output(Window *window, FilterRun *run) {
    if (!begin_command(window)) {
        free_lines(run->output.first);
        return;
    }
    Line *before = line_prev(run->first);
    set_cursor(window, run->first, 0);
    replace_lines(window, run->first, line_distance(run->first, run->stop) - 1, run->output.first);
    // A chain that was not taken is still unlinked, and ours to free.
    if (!line_prev(run->output.first)) free_lines(run->output.first);
    set_cursor(window, line_next(before), 0);
    line_start(window, true);
    end_command(window);
    redraw_buffer_windows(window->buffer);
    compute_cursor(window);
}

} // namespace

void filter_lines(Window *window, const char16_t *command) {
    if (!command) command = empty_text;
    if (!filter_first || !filter_stop || filter_window != window) {
        show_error(window, u"Internal error: pipe through badly-specified range.");
        return;
    }
    FilterRun run = {filter_first, filter_stop, {}};
    // The range names lines that the change below takes out.
    filter_window = nullptr;
    filter_first = filter_stop = nullptr;
    if (!run_filter(command, filter_write_range, filter_read_lines, &run) || run.output.count == 0) {
        free_lines(run.output.first);
        redraw_screen();
        show_error(window, u"Failed to execute \"%s\"", command);
        return;
    }
    put_output(window, &run);
}
