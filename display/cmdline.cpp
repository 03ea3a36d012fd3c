// The command line: typed on the status row, handed over on Enter.
#include "console/keys.h"
#include "console/unicode.h"
#include "core/input.h"
#include "display/message.h"
#include "display/screen.h"
#include "text/model.h"

namespace {

constexpr int CMDLINE_SIZE = 80;
char16_t cmdline_chars[CMDLINE_SIZE];
int32_t cmdline_len = 0;
uint16_t cmdline_cols[CMDLINE_SIZE];
uint32_t cmdline_literal = 0;

CmdlineAnswer erase_all(Window *w) {
    cmdline_len = 1;
    cmdline_chars[1] = 0;
    gs_clear(&w->message);
    gs_putc(&w->message, cmdline_chars[0]);
    show_cmdline(w);
    return CMDLINE_EDITING;
}

CmdlineAnswer erase_one(Window *w) {
    cmdline_len--;
    uint16_t keep = cmdline_len > 0 ? cmdline_cols[cmdline_len] : 0;
    cmdline_chars[cmdline_len] = 0;
    uint32_t cut = w->message.read_pos + 1 + keep;
    if (cmdline_len == 0) cut = w->message.read_pos;
    if (w->message.length > cut) w->message.length = cut;
    show_cmdline(w);
    if (cmdline_len > 0) return CMDLINE_EDITING;
    input_state = STATE_NORMAL;
    return CMDLINE_CANCELLED;
}

CmdlineAnswer complete(Window *w) {
    cmdline_chars[cmdline_len] = 0;
    cmdline_len = 0;
    input_state = STATE_NORMAL;
    build_status_row(w);
    return CMDLINE_COMPLETE;
}

CmdlineAnswer add_char(Window *w, int32_t key) {
    cmdline_literal = 0;
    if (cmdline_len >= CMDLINE_SIZE - 1) {
        alert(w);
        return CMDLINE_EDITING;
    }
    int col = cmdline_cols[cmdline_len];
    const char16_t *form;
    char16_t ch = static_cast<char16_t>(key);
    int width = CharDisplay(ch, &form, col);
    if (col + width >= static_cast<int>(w->columns) - 1) {
        alert(w);
        return CMDLINE_EDITING;
    }
    cmdline_cols[cmdline_len + 1] = static_cast<uint16_t>(col + width);
    cmdline_chars[cmdline_len++] = ch;
    for (int i = 0; i < width; i++) gs_putc(&w->message, form[i]);
    show_cmdline(w);
    return CMDLINE_EDITING;
}

} // namespace

void reset_cmdline_state() {
    cmdline_chars[0] = 0;
    cmdline_len = 0;
    cmdline_literal = 0;
}

void cmdline_start(Window *w, char16_t prompt) {
    if (cmdline_len > 0) {
        show_error(w, u"Internal error: re-entered command line input mode");
        return;
    }
    input_state = STATE_CMDLINE;
    gs_clear(&w->message);
    gs_putc(&w->message, prompt);
    cmdline_chars[0] = prompt;
    cmdline_chars[1] = 0;
    cmdline_len = 1;
    show_cmdline(w);
    cmdline_cols[1] = 0;
}

CmdlineAnswer cmdline_edit(Window *w, int32_t key) {
    // A special key means nothing on the command line; after Ctrl-V its name
    // goes in, as a map of that key needs (:map ^V<Up> k).
    if (is_key_code(key)) {
        const char16_t *name = cmdline_literal ? special_key_name(key) : nullptr;
        if (!name) {
            cmdline_literal = 0;
            alert(w);
            return CMDLINE_EDITING;
        }
        add_char(w, u'<');
        for (; *name; ++name) add_char(w, *name);
        return add_char(w, u'>');
    }
    if (cmdline_literal) return add_char(w, key);
    switch (key) {
    case CTRL_U:
    case KEY_ESCAPE: return erase_all(w);
    case CTRL_H:
    case KEY_DEL: return erase_one(w);
    case CTRL_J:
    case CTRL_M: return complete(w);
    case CTRL_V: cmdline_literal = 1; return CMDLINE_EDITING;
    default: return add_char(w, key);
    }
}

const char16_t *cmdline_text() { return cmdline_chars; }
