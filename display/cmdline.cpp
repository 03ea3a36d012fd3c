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

int erase_all(Window *w) {
    cmdline_len = 1;
    cmdline_chars[1] = 0;
    gs_clear(&w->message);
    gs_putc(&w->message, cmdline_chars[0]);
    show_cmdline(w);
    return 1;
}

int erase_one(Window *w) {
    cmdline_len--;
    uint16_t keep = cmdline_len > 0 ? cmdline_cols[cmdline_len] : 0;
    cmdline_chars[cmdline_len] = 0;
    uint32_t cut = w->message.read_pos + 1 + keep;
    if (cmdline_len == 0) cut = w->message.read_pos;
    if (w->message.length > cut) w->message.length = cut;
    show_cmdline(w);
    if (cmdline_len > 0) return 1;
    input_state = STATE_NORMAL;
    return 2;
}

int complete(Window *w) {
    cmdline_chars[cmdline_len] = 0;
    cmdline_len = 0;
    input_state = STATE_NORMAL;
    build_status_row(w);
    return 0;
}

int add_char(Window *w, int32_t key) {
    cmdline_literal = 0;
    if (cmdline_len >= CMDLINE_SIZE - 1) {
        alert(w);
        return 1;
    }
    int col = cmdline_cols[cmdline_len];
    const char16_t *form;
    char16_t ch = static_cast<char16_t>(key);
    int width = CharDisplay(ch, &form, col);
    if (col + width >= static_cast<int>(w->columns) - 1) {
        alert(w);
        return 1;
    }
    cmdline_cols[cmdline_len + 1] = static_cast<uint16_t>(col + width);
    cmdline_chars[cmdline_len++] = ch;
    for (int i = 0; i < width; i++) gs_putc(&w->message, form[i]);
    show_cmdline(w);
    return 1;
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

int cmdline_edit(Window *w, int32_t key) {
    if (cmdline_literal) return add_char(w, key);
    // A special key means nothing on the command line; after Ctrl-V its code
    // goes in, as a map of that key needs.
    if (is_key_code(key)) {
        alert(w);
        return 1;
    }
    switch (key) {
    case 21:
    case 27: return erase_all(w);
    case 8:
    case 127: return erase_one(w);
    case 10:
    case 13: return complete(w);
    case 22: cmdline_literal = 1; return 1;
    default: return add_char(w, key);
    }
}

const char16_t *cmdline_text() { return cmdline_chars; }
