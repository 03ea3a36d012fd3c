// The command line: typed on the status row, handed over on Enter.  It
// holds far more than a row shows (a path as long as any system takes, with
// the command around it); a line wider than its row shows the end the cursor
// is at.
#include "console/keys.h"
#include "console/unicode.h"
#include "core/input.h"
#include "core/startup.h"
#include "display/driver.h"
#include "display/message.h"
#include "display/screen.h"
#include "text/model.h"

namespace {

// The characters a line takes after its prompt: twice the 32,767 UTF-16
// units of the longest Windows path, and sixteen times Linux's PATH_MAX.
constexpr int32_t CMDLINE_MAX_TYPED = 65535;
// Entries of the character and column arrays: the prompt, the characters
// and the end (the terminator, or the column after the last character).
constexpr int32_t CMDLINE_MAX_ENTRIES = CMDLINE_MAX_TYPED + 2;
constexpr int32_t CMDLINE_FIRST_ROOM = 128;
// In place of the prompt while the start of the line is out of sight.
constexpr char16_t CMDLINE_HIDDEN_MARK = u'<';

char16_t *cmdline_chars = nullptr; // the prompt at 0; terminated when complete
int32_t *cmdline_cols = nullptr;   // [i]: the column (after the prompt) where character i starts
int32_t cmdline_room = 0;          // the entries each array holds
int32_t cmdline_len = 0;           // prompt included; 0 while no line is open
uint32_t cmdline_literal = 0;
// A character was refused since the line was last erased: what it holds is
// not all that was typed, and Enter does not run it.
bool cmdline_cut = false;

bool make_room(int32_t entries) {
    if (entries <= cmdline_room) return true;
    int32_t room = cmdline_room > 0 ? cmdline_room : CMDLINE_FIRST_ROOM;
    while (room < entries) room *= 2;
    if (room > CMDLINE_MAX_ENTRIES) room = CMDLINE_MAX_ENTRIES;
    auto *chars = static_cast<char16_t *>(heap_realloc(cmdline_chars, sizeof(char16_t) * static_cast<size_t>(room)));
    if (!chars) return false;
    cmdline_chars = chars;
    auto *cols = static_cast<int32_t *>(heap_realloc(cmdline_cols, sizeof(int32_t) * static_cast<size_t>(room)));
    if (!cols) return false;
    cmdline_cols = cols;
    cmdline_room = room;
    return true;
}

// A refused key's message takes the status row until the next key draws the
// line again; the cursor waits after it.  What the line holds is then not
// all that was typed.
void refused(Window *w) {
    cmdline_cut = true;
    if (!(message_state & MS_UPDATE) || w->last_row < 0) return;
    int end = static_cast<int>(w->message.length);
    int last = static_cast<int>(w->columns) - 1;
    w->driver->move_cursor(w->driver, w->last_row, end < last ? end : (last > 0 ? last : 0));
    w->driver->flush(w->driver);
}

CmdlineAnswer erase_all(Window *w) {
    cmdline_len = 1;
    cmdline_chars[1] = 0;
    cmdline_cut = false;
    show_cmdline(w);
    return CMDLINE_EDITING;
}

CmdlineAnswer erase_one(Window *w) {
    cmdline_len--;
    cmdline_chars[cmdline_len] = 0;
    cmdline_cut = false;
    if (cmdline_len > 0) {
        show_cmdline(w);
        return CMDLINE_EDITING;
    }
    gs_clear(&w->message);
    show_cmdline(w);
    input_state = STATE_NORMAL;
    return CMDLINE_CANCELLED;
}

// The command as typed, in display forms, for the status row to show once
// it is done.
void keep_as_message(Window *w) {
    gs_clear(&w->message);
    gs_putc(&w->message, cmdline_chars[0]);
    for (int32_t i = 1; i < cmdline_len; i++) {
        const char16_t *form;
        int width = CharDisplay(cmdline_chars[i], &form, cmdline_cols[i]);
        gs_append(&w->message, form, static_cast<size_t>(width));
    }
}

CmdlineAnswer complete(Window *w) {
    if (cmdline_cut) {
        show_error(w, u"Not run: characters typed did not fit in the command line");
        refused(w);
        return CMDLINE_EDITING;
    }
    cmdline_chars[cmdline_len] = 0;
    keep_as_message(w);
    cmdline_len = 0;
    input_state = STATE_NORMAL;
    build_status_row(w);
    return CMDLINE_COMPLETE;
}

CmdlineAnswer add_char(Window *w, int32_t key) {
    cmdline_literal = 0;
    if (cmdline_len > CMDLINE_MAX_TYPED) {
        show_error(w, u"The command line is full (%ld characters)", CMDLINE_MAX_TYPED);
        refused(w);
        return CMDLINE_EDITING;
    }
    if (!make_room(cmdline_len + 2)) {
        show_error(w, u"Not enough memory!");
        refused(w);
        return CMDLINE_EDITING;
    }
    int32_t col = cmdline_cols[cmdline_len];
    char16_t ch = static_cast<char16_t>(key);
    int width = CharDisplay(ch, nullptr, col);
    cmdline_cols[cmdline_len + 1] = col + width;
    cmdline_chars[cmdline_len++] = ch;
    show_cmdline(w);
    return CMDLINE_EDITING;
}

// The first character the row shows: the earliest whose cells, with those
// after it, fit in room; the last one when even it alone does not.
int32_t first_shown(int32_t room) {
    int32_t end = cmdline_cols[cmdline_len];
    int32_t low = 1, high = cmdline_len - 1;
    if (end <= room) return 1;
    if (end - cmdline_cols[high] > room) return high;
    while (low < high) {
        int32_t mid = low + (high - low) / 2;
        if (end - cmdline_cols[mid] <= room)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

} // namespace

void reset_cmdline_state() {
    free_mem(cmdline_chars);
    free_mem(cmdline_cols);
    cmdline_chars = nullptr;
    cmdline_cols = nullptr;
    cmdline_room = 0;
    cmdline_len = 0;
    cmdline_literal = 0;
    cmdline_cut = false;
}

void cmdline_start(Window *w, char16_t prompt) {
    if (cmdline_len > 0) {
        show_error(w, u"Internal error: re-entered command line input mode");
        return;
    }
    if (!make_room(CMDLINE_FIRST_ROOM)) {
        show_error(w, u"Not enough memory!");
        return;
    }
    input_state = STATE_CMDLINE;
    gs_clear(&w->message);
    gs_putc(&w->message, prompt);
    cmdline_chars[0] = prompt;
    cmdline_chars[1] = 0;
    cmdline_cols[1] = 0;
    cmdline_len = 1;
    cmdline_cut = false;
    show_cmdline(w);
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

const char16_t *cmdline_text() { return cmdline_chars ? cmdline_chars : empty_text; }

int cmdline_view(char16_t *cells, int limit, int *cursor) {
    *cursor = 0;
    if (cmdline_len < 1 || limit < 1) return 0;
    int32_t first = first_shown(limit - 1);
    cells[0] = first > 1 ? CMDLINE_HIDDEN_MARK : cmdline_chars[0];
    int n = 1;
    for (int32_t i = first; i < cmdline_len && n < limit; i++) {
        const char16_t *form;
        int width = CharDisplay(cmdline_chars[i], &form, cmdline_cols[i]);
        // Laid out as it was measured when typed, should the measure change;
        // whole or not at all, so that no wide or control character is split.
        int taken = cmdline_cols[i + 1] - cmdline_cols[i];
        if (n + taken > limit) break;
        for (int k = 0; k < taken; k++) cells[n++] = k < width ? form[k] : u' ';
    }
    int32_t end = 1 + cmdline_cols[cmdline_len] - cmdline_cols[first];
    *cursor = end < limit ? static_cast<int>(end) : limit;
    return n;
}
