// What insert and replace modes share: the record of the keys typed, the
// keys that type a yank buffer, and how the cursor settles when a mode ends.
#include "core/insert.h"

#include "console/keys.h"
#include "core/startup.h"
#include "display/cursor.h"
#include "display/message.h"
#include "display/windows.h"
#include "undo/yank.h"

GrowString insert_record = {nullptr, 0, 0, 0};

const char16_t *one_char(int32_t key) {
    static char16_t area[2];
    area[0] = static_cast<char16_t>(key);
    area[1] = 0;
    return area;
}

void record_typed(int32_t key) { gs_putc(&insert_record, static_cast<char16_t>(key)); }

bool typed_buffer_key(Window *w, int32_t key, bool literal, uint32_t *name_next) {
    if (*name_next) {
        *name_next = 0;
        yank_execute(w, static_cast<char16_t>(key), true);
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

void finish_typing(Window *w) {
    yank_store_text(u'<', gs_text(&insert_record), false);
    gs_clear(&insert_record);
    if (!(message_state & MS_UPDATE)) {
        message_state |= MS_UPDATE;
        keep_cursor_visible(w);
        compute_cursor(w);
    }
    redraw_buffer_windows(current_buffer);
}
