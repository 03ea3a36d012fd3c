// Command files: ex commands, one a line.  A line ends with CR LF, LF or a
// CR alone, so that a file written on any system runs, and the last line
// runs without an end too.
#include "console/keys.h"
#include "core/input.h"
#include "display/errornotes.h"
#include "display/message.h"
#include "ex/ex.h"
#include "files/format.h"
#include "files/textfile.h"
#include "text/model.h"

namespace {

constexpr int COMMAND_AREA = 256;
// A command file that sources itself (directly or in a ring) would recurse
// until the stack or the file handles run out.
constexpr int MAX_SOURCE_DEPTH = 16;
int source_depth = 0;
constexpr int32_t LITERAL_NEXT = CTRL_V;

// One command as it is read, and the line of the file it began on (the
// lines an editor shows: a CR LF ends one of them).
struct Command {
    const char16_t *path;
    char16_t area[COMMAND_AREA];
    int length;
    int32_t first_line;
};

void store(Command *c, int32_t ch, int32_t line) {
    if (c->length == 0) c->first_line = line;
    // An over-long command keeps its first characters only.
    if (c->length < COMMAND_AREA - 1) c->area[c->length++] = static_cast<char16_t>(ch);
}

void run_stored(Command *c) {
    if (interrupt_requested()) {
        report_interrupt = 1;
    } else if (c->length > 0) {
        c->area[c->length] = 0;
        error_place(u"\"%s\" line %ld", c->path, c->first_line);
        ex_execute(c->area, false);
    }
    c->length = 0;
}

void run_file(TextFile *file, Command *c) {
    bool literal = false, after_cr = false;
    int32_t line = 1;
    for (int32_t ch = text_getc(file); ch != -1; ch = text_getc(file)) {
        if (after_cr && ch != u'\n') line++;
        after_cr = false;
        if (literal) {
            literal = false;
            store(c, ch, line);
        } else if (ch == LITERAL_NEXT) {
            literal = true;
        } else if (ch == u'\r' || ch == u'\n') {
            // The LF of a CR LF finds the command already run and empty.
            run_stored(c);
        } else {
            store(c, ch, line);
        }
        if (ch == u'\n') line++;
        after_cr = ch == u'\r';
    }
    run_stored(c);
}

} // namespace

void reset_source_state() { source_depth = 0; }

// Commands read here keep their parser's errors and their settings' off
// the screen as they go, but a failed line must not pass unseen: once the
// file is done the first error is shown, naming the file and the line.
bool ex_source(bool report, const char16_t *path) {
    if (source_depth >= MAX_SOURCE_DEPTH) {
        show_error(current_window, u"Too many nested source commands");
        return false;
    }
    TextFile *file = text_open(path, u"r", CODE_MULTIBYTE);
    if (!file) {
        report_error(report, current_window, u"Can't open \"%s\"", path);
        return false;
    }
    Command command;
    command.path = path;
    command.length = 0;
    command.first_line = 1;
    ErrorNotes notes;
    hold_errors(&notes);
    source_depth++;
    run_file(file, &command);
    text_close(file);
    source_depth--;
    if (stop_holding_errors(&notes)) show_error(current_window, u"%s", gs_text(&notes.first));
    free_error_notes(&notes);
    return true;
}
