// Reading a command's output into the buffer (":r !command") and giving a
// range of lines to a command (":w !command"), through the shell and the
// temporary files the filters use.
#include "console/process.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/windows.h"
#include "ex/ex.h"
#include "ex/filecmds.h"
#include "normal/normal.h"
#include "text/model.h"
#include "undo/undo.h"

namespace {

// The pager asks for the lines after the command has returned.
LineChain shown_output = {};
Line *shown_next = nullptr;

void forget_output() {
    free_lines(shown_output.first);
    shown_output = LineChain{};
    shown_next = nullptr;
}

const char16_t *next_output_line() {
    Line *line = shown_next;
    if (!line) {
        forget_output();
        return nullptr;
    }
    shown_next = line_next(line);
    return line->text;
}

bool run_command_over(Window *w, const char16_t *command, FilterRun *run) {
    if (run_filter(command, filter_write_range, filter_read_lines, run)) return true;
    free_lines(run->output.first);
    run->output = LineChain{};
    redraw_screen();
    show_error(w, u"Failed to execute \"%s\"", command);
    return false;
}

// One change, as a filter's output is, with the cursor on the first line.
void insert_output(Window *w, Line *chain, Line *line) {
    if (!begin_command(w)) {
        free_lines(chain);
        return;
    }
    replace_lines(w, line_next(line), 0, chain);
    bool taken = line_prev(chain) == line;
    // A refused change leaves the chain unlinked and ours to free.
    if (!taken) free_lines(chain);
    if (taken) {
        set_cursor(w, chain, 0);
        line_start(w, true);
    }
    end_command(w);
    redraw_buffer_windows(w->buffer);
}

} // namespace

void reset_ex_output_state() { forget_output(); }

void ex_read_command(Window *w, const char16_t *command, Line *line) {
    if (!line) line = w->cursor->line;
    FilterRun run = {nullptr, nullptr, {}}; // the command reads nothing
    if (!run_command_over(w, command, &run) || run.output.count == 0) return;
    insert_output(w, run.output.first, line);
}

bool ex_write_command(Window *w, const char16_t *command, Line *first, Line *last) {
    Buffer *b = w->buffer;
    if (!first) first = b->first;
    if (!last) last = last_line(b);
    FilterRun run = {first, line_next(last), {}};
    // The placeholder of a buffer without lines is no line to give.
    if (b->no_lines) run.first = run.stop;
    if (!run_command_over(w, command, &run)) return false;
    forget_output();
    if (run.output.count == 0) return true;
    shown_output = run.output;
    shown_next = run.output.first;
    display_start(w, next_output_line, w->columns, false);
    return true;
}
