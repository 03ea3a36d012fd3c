// What insert and replace modes share: the record of the keys typed, the
// keys that type a yank buffer, the special keys that move the cursor and
// begin the typing anew, and how the cursor settles when a mode ends.
#include "core/insert.h"

#include <cstring>

#include "console/keys.h"
#include "core/input.h"
#include "core/startup.h"
#include "display/cursor.h"
#include "display/message.h"
#include "display/screen.h"
#include "display/windows.h"
#include "normal/motions.h"
#include "normal/normal.h"
#include "normal/operators.h"
#include "text/chars.h"
#include "undo/undo.h"
#include "undo/yank.h"

KeyFifo insert_record = {};
KeyFifo last_insertion = {};
uint32_t typed_once = 0;

namespace {

// The text of the typed keys, for the '<' buffer.
GrowString typed_text = {};

} // namespace

const char16_t *one_char(int32_t key) {
    static char16_t area[2];
    area[0] = static_cast<char16_t>(key);
    area[1] = 0;
    return area;
}

void record_typed(int32_t key) { kf_put(&insert_record, key); }

void unrecord_literal() {
    if (kf_has_unread(&insert_record) && insert_record.keys[insert_record.length - 1] == CTRL_V) --insert_record.length;
}

void reset_typing_records() {
    kf_free(&insert_record);
    kf_free(&last_insertion);
    gs_free(&typed_text);
    typed_once = 0;
}

bool typed_buffer_key(Window *w, int32_t key, bool literal, uint32_t *name_next) {
    if (*name_next) {
        *name_next = 0;
        yank_execute(w, name_of_key(key), true);
        return true;
    }
    if (literal) return false;
    if (key == CTRL_A) {
        yank_execute(w, u'<', true);
        return true;
    }
    if (key == CTRL_B) {
        *name_next = 1;
        return true;
    }
    return false;
}

void settle_cursor(Window *w) {
    keep_cursor_visible(w);
    compute_cursor(w);
}

// The text of every copy of a counted insertion, in one block; the copy
// alone when there is no memory for them all.
// The '<' buffer holds what was typed as text, once, however many copies a
// count made of it: that is what Ctrl-A and a put give back; '.' types the
// keys themselves, Delete and Insert among them, and the count.
void store_typing() {
    gs_clear(&typed_text);
    uint32_t end = insert_record.length;
    if (typed_once > 0 && insert_record.read_pos + typed_once < end) end = insert_record.read_pos + typed_once;
    for (uint32_t k = insert_record.read_pos; k < end; ++k)
        if (!is_key_code(insert_record.keys[k])) gs_putc(&typed_text, static_cast<char16_t>(insert_record.keys[k]));
    yank_store_text(u'<', gs_text(&typed_text), false);
    typed_once = 0;
    kf_copy(&last_insertion, &insert_record);
    kf_clear(&insert_record);
}

void finish_typing(Window *w) {
    store_typing();
    if (!(message_state & MS_UPDATE)) {
        message_state |= MS_UPDATE;
        keep_cursor_visible(w);
        compute_cursor(w);
    }
    redraw_buffer_windows(current_buffer);
}

bool typing_move(Window *w, int32_t key) {
    Position before = *w->cursor;
    switch (key) {
    case K_LEFT: cursor_left(w); break;
    case K_RIGHT: cursor_right(w, true); break;
    case K_UP:
    case K_DOWN:
        if (key == K_UP ? cursor_up(w, 1) : cursor_down(w, 1)) to_column_onto_end(w, w->want_col);
        break;
    case K_HOME: line_start(w, false); break;
    case K_END:
        while (cursor_right(w, true)) {
        }
        break;
    case K_PGUP:
    case K_PGDOWN: page_command(key, 0); break;
    default: break;
    }
    bool moved = w->cursor->line != before.line || w->cursor->index != before.index;
    // Home, End and the page keys at their limits only do nothing, as in
    // normal mode; an arrow that cannot go on rings the bell.
    if (!moved && (key == K_LEFT || key == K_RIGHT || key == K_UP || key == K_DOWN)) alert(w);
    return moved;
}

int typing_delete(Window *w) {
    Position *c = w->cursor;
    int32_t length = char_end(c->line->text, c->index) - c->index;
    if (length == 0) {
        alert(w);
        return 1;
    }
    replace_text(w, c->line, c->index, length, empty_text);
    if (c->index < new_line_indent) new_line_indent -= length;
    record_typed(K_DELETE);
    redraw_cursor_line(w);
    compute_cursor(w);
    return 1;
}

bool begin_again(Window *w, const char16_t *command) {
    end_command(w);
    store_typing();
    repeat_as(0, command);
    if (begin_command(w)) return true;
    // The buffer can no longer be changed: what was typed stays, as after
    // Escape.
    input_state = STATE_NORMAL;
    redraw_buffer_windows(current_buffer);
    return false;
}
