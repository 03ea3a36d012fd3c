// Command files: ex commands, each ended by a carriage return.
#include "console/keys.h"
#include "core/input.h"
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

void run_stored(char16_t *area, int *length) {
    if (interrupt_requested()) {
        report_interrupt = 1;
    } else if (*length > 0) {
        area[*length] = 0;
        ex_execute(area, false);
    }
    *length = 0;
}

} // namespace

void reset_source_state() { source_depth = 0; }

bool ex_source(bool report, const char16_t *path) {
    if (source_depth >= MAX_SOURCE_DEPTH) {
        show_error(current_window, u"Too many nested source commands");
        return false;
    }
    TextFile *file = text_open(path, u"r", CODE_MULTIBYTE);
    if (!file) {
        if (report) show_error(current_window, u"Can't open \"%s\"", path);
        return false;
    }
    char16_t area[COMMAND_AREA];
    int length = 0;
    bool literal = false;
    source_depth++;
    for (int32_t c = text_getc(file); c != -1; c = text_getc(file)) {
        if (c == u'\n') continue;
        if (!literal && c == LITERAL_NEXT) {
            literal = true;
            continue;
        }
        if (!literal && c == u'\r') {
            run_stored(area, &length);
            continue;
        }
        literal = false;
        // An over-long command keeps its first characters only.
        if (length < COMMAND_AREA - 1) area[length++] = static_cast<char16_t>(c);
    }
    text_close(file);
    source_depth--;
    return true;
}
