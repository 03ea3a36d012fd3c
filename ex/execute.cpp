// The ex command executor: parse the line, then dispatch on the command
// number.  Most commands belong to other modules; the few that only move
// the cursor or show something are done here.
#include "console/process.h"
#include "core/input.h"
#include "core/startup.h"
#include "core/version.h"
#include "display/cursor.h"
#include "display/errornotes.h"
#include "display/message.h"
#include "display/windows.h"
#include "ex/ex.h"
#include "ex/filecmds.h"
#include "ex/parse.h"
#include "files/form.h"
#include "files/preserve.h"
#include "normal/normal.h"
#include "normal/operators.h"
#include "params/params.h"
#include "patterns/substitute.h"
#include "patterns/tags.h"
#include "text/marks.h"
#include "text/model.h"
#include "undo/yank.h"

namespace {

// Errors of the parser stay off the screen for commands read from a file,
// which shows the first of them when it is done.
void parser_error(bool report, const char16_t *text) { report_error(report, current_window, u"%s", text); }

// For commands whose address may be left out: a null line becomes the cursor line of
// current_window.
Line *line_or_cursor(Line *line) { return line ? line : current_window->cursor->line; }

void go_to_line(Window *w, Line *line) {
    if (!line) return;
    // Address 0 parses to the head, so it is moved on to the first line here.
    if (line == w->buffer->head) line = w->buffer->first;
    // The context mark is set while the cursor is still on the line being left.
    set_context_mark(w);
    set_cursor(w, line, 0);
    line_start(w, true);
}

void substitute(Window *w, const ExParse &x) {
    int n = 0;
    if (x.number == EX_SUBSTITUTE_AGAIN)
        n = repeat_substitute(w, x.first, x.last, x.argument);
    else if (x.number == EX_SUBSTITUTE)
        n = substitute_command(w, x.first, x.last, x.argument);
    else
        n = repeat_substitute_search(w, x.first, x.last, x.argument);
    redraw_buffer_windows(w->buffer);
    compute_cursor(w);
    line_start(w, true);
    if (n > 0 && n >= param_value(P_REPORT)) show_message(w, u"%ld substitution%c", n, n > 1 ? u's' : u' ');
}

void print(Window *w, const ExParse &x) {
    bool numbered = x.number == EX_NUMBER || param_value(P_NUMBER);
    bool list = x.number == EX_LIST || param_value(P_LIST);
    ex_print(w, x.first, x.last, numbered, list);
}

// The file name is loaded without composing file information on the way.
bool edit_quietly(Window *w, const ExParse &x) {
    unsigned saved = message_state;
    if (x.argument) message_state &= ~(MS_SCROLL | MS_REPORT | MS_FILEINFO);
    bool ok = x.number == EX_BUFFER ? ex_new_buffer(w, x.argument) : ex_edit(w, x.bang, x.argument);
    message_state = saved;
    return ok;
}

void set_file_name(Window *w, const char16_t *name) {
    Buffer *b = w->buffer;
    // The same name again is still the file the buffer read.
    if (name && !(b->filename && wstr_cmp(b->filename, name) == 0)) {
        char16_t *copy = dup_string(name);
        if (!copy) return;
        // A file under the new name is not one the buffer read.
        form_renamed(b, copy);
        free_mem(b->filename);
        b->filename = copy;
        free_mem(b->preserve_name);
        b->preserve_name = nullptr;
        b->disk = FileStamp{};
    }
    show_file_info(w);
}

void set_letter_mark(Window *w, const ExParse &x) {
    if (!set_mark(x.argument[0], w->buffer, Position{line_or_cursor(x.first), 0})) alert(w);
}

void write_next(Window *w, bool bang) {
    // The null name makes ex_write use the buffer's own file name, and a count of 0 makes ex_next
    // step to the next listed file. The step is taken only after a successful write.
    if (ex_write(w, nullptr, nullptr, nullptr, bang)) ex_next(w, 0, nullptr, bang);
}

void shift(Window *w, const ExParse &x) {
    shift_lines(x.number == EX_SHIFT_LEFT ? u'<' : u'>', line_or_cursor(x.first), line_or_cursor(x.last));
    line_start(w, true);
    redraw_buffer_windows(w->buffer);
}

void bang_command(Window *w, const ExParse &x) {
    // Without an address the text is a plain shell command; with one, the lines are filtered
    // through it.
    if (!x.first) {
        ex_shell_command(w, x.argument);
        return;
    }
    // filter_lines is not given the range, so it must be set beforehand.
    set_filter_range(w, x.first, x.last);
    filter_lines(w, x.argument);
}

// The commands of the file and window module, and the shell.
bool dispatch_files(Window *w, const ExParse &x, bool report) {
    switch (x.number) {
    case EX_ARGS: ex_args(w); return true;
    case EX_BUFFER:
    case EX_EDIT:
    case EX_VISUAL: edit_quietly(w, x); return true;
    case EX_CLOSE: ex_close(w, x.bang); return true;
    case EX_COMPARE: ex_compare(); return true;
    case EX_HELP: ex_help(w); return true;
    case EX_NEXT: ex_next(w, x.word_count, x.words, x.bang); return true;
    case EX_QUIT: ex_quit(w, x.bang); return true;
    case EX_READ:
        if (!x.argument)
            parser_error(report, u"Unrecognized command");
        else if (x.argument[0] == u'!')
            ex_read_command(w, x.argument + 1, line_or_cursor(x.first));
        else
            ex_read(w, x.argument, line_or_cursor(x.first));
        return true;
    case EX_REWIND: ex_rewind(w, x.bang); return true;
    case EX_SHELL: ex_shell(w); return true;
    case EX_SOURCE:
        if (!x.argument)
            parser_error(report, u"Missing filename");
        else
            ex_source(report, x.argument);
        return true;
    case EX_SPLIT: ex_split(w); return true;
    case EX_SUSPEND: ex_suspend(w); return true;
    case EX_WN: write_next(w, x.bang); return true;
    case EX_WQ: ex_write_quit(w, x.argument, x.bang); return true;
    case EX_WRITE: ex_write(w, x.argument, x.first, x.last, x.bang); return true;
    case EX_XIT: ex_xit(w); return true;
    default: return false;
    }
}

// The line range commands and everything else that works on text.
bool dispatch_lines(Window *w, const ExParse &x) {
    switch (x.number) {
    case EX_GO_TO_LINE: go_to_line(w, x.first); return true;
    case EX_BANG_COMMAND: bang_command(w, x); return true;
    case EX_SUBSTITUTE_AGAIN:
    case EX_SUBSTITUTE:
    case EX_SUBSTITUTE_SEARCH: substitute(w, x); return true;
    case EX_EXECUTE: yank_execute(w, x.argument[0], false); return true;
    case EX_SHIFT_LEFT:
    case EX_SHIFT_RIGHT: shift(w, x); return true;
    case EX_COPY: ex_line_op(u'c', x.first, x.last, x.destination); return true;
    case EX_DELETE: ex_line_op(u'd', x.first, x.last, nullptr); return true;
    case EX_MOVE: ex_line_op(u'm', x.first, x.last, x.destination); return true;
    case EX_YANK: ex_line_op(u'y', x.first, x.last, nullptr); return true;
    case EX_GLOBAL: global_command(w, x.first, x.last, x.argument, !x.bang); return true;
    case EX_V: global_command(w, x.first, x.last, x.argument, false); return true;
    case EX_K:
    case EX_MARK: set_letter_mark(w, x); return true;
    case EX_PUT: yank_put(w, x.first ? Position{x.first, 0} : *w->cursor, false, u'@'); return true;
    default: return false;
    }
}

// Commands that show or set something without touching the text.
bool dispatch_settings(Window *w, const ExParse &x, bool report) {
    switch (x.number) {
    case EX_LINE_NUMBER: ex_show_line_number(w, x.first); return true;
    case EX_COMMENT: return true;
    case EX_CD: ex_change_directory(w, x.argument, report); return true;
    case EX_ECHO: ex_echo(w, x.word_count, x.words); return true;
    case EX_FILE: set_file_name(w, x.argument); return true;
    case EX_LIST:
    case EX_NUMBER:
    case EX_PRINT: print(w, x); return true;
    case EX_MAP: map_command(x.word_count, x.words, x.bang, report); return true;
    case EX_UNMAP: unmap_command(x.word_count, x.words, x.bang, report); return true;
    case EX_PRESERVE:
        if (preserve_all()) show_file_info(w);
        return true;
    case EX_SET: param_set_command(w, x.word_count, x.words, report); return true;
    case EX_TAG: tag_lookup(w, x.argument ? x.argument : empty_text, x.bang, true); return true;
    case EX_VERSION: show_message(w, u"%s", VERSION_BANNER); return true;
    default: return false;
    }
}

bool unimplemented(int number) {
    switch (number) {
    case EX_ABBREVIATE:
    case EX_APPEND:
    case EX_CHANGE:
    case EX_EX:
    case EX_INSERT:
    case EX_JOIN:
    case EX_OPEN:
    case EX_RECOVER:
    case EX_UNABBREVIATE:
    case EX_UNDO:
    case EX_Z:
    case EX_BAR: return true;
    default: return false;
    }
}

void dispatch(const ExParse &x, bool report) {
    Window *w = current_window;
    switch (x.number) {
    case EX_BAD_ARGUMENTS: parser_error(report, u"Inappropriate arguments given"); return;
    case EX_BANG_REFUSED: parser_error(report, u"Inappropriate use of !"); return;
    case EX_AMBIGUOUS: parser_error(report, u"Ambiguous command"); return;
    case EX_UNRECOGNIZED: parser_error(report, u"Unrecognized command"); return;
    default: break;
    }
    if (unimplemented(x.number)) {
        parser_error(report, u"Unimplemented command.");
        return;
    }
    // No number appears in two of these functions, so their order does not affect which command
    // runs.
    if (dispatch_lines(w, x) || dispatch_files(w, x, report) || dispatch_settings(w, x, report)) return;
    // Reached by a number that no list holds, such as 3.
    parser_error(report, u"Internal error - unimplemented command.");
}

} // namespace

void ex_execute(const char16_t *text, bool report) {
    ExParse x;
    ex_parse(text, &x);
    if (x.number != 0) {
        // Whatever a command does to message_state ends with that command.
        unsigned saved = message_state;
        dispatch(x, report);
        message_state = saved;
    }
    // Runs for every outcome, an empty parse included. A command that keeps a name must have
    // copied it by now, as set_file_name and install_names do.
    ex_parse_free(&x);
}
