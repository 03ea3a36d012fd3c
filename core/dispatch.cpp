// The event dispatcher: every key and every expired wait enters here and is
// handed, key by key, to the handler of the current input state.
#include "core/input.h"

#include <cstdint>

#include "console/console.h"
#include "console/keys.h"
#include "console/process.h"
#include "core/startup.h"
#include "display/cursor.h"
#include "display/hold.h"
#include "display/message.h"
#include "display/screen.h"
#include "ex/ex.h"
#include "files/preserve.h"
#include "normal/normal.h"
#include "params/params.h"
#include "patterns/search.h"
#include "text/model.h"
#include "undo/yank.h"

// Runs the editor one event at a time. dispatch_event passes a key to feed_key, or lets an expired
// wait finish a pending mapping or preserve the files; it then drains the queue through the
// handler for input_state, settles an interrupt and returns the next wait. The state is read
// afresh for each key, so one key may switch the handler for those queued behind it.
InputState input_state = STATE_NORMAL;
int32_t keys_since_preserve = 0;
uint16_t interrupted = 0;
uint32_t report_interrupt = 0;

void reset_dispatch_state() {
    input_state = STATE_NORMAL;
    keys_since_preserve = 0;
    interrupted = 0;
    report_interrupt = 0;
}

namespace {

// A pause in typing is worth a preserve only after this many keys.
constexpr int32_t PRESERVE_KEYS = 60;

int handle_key(int32_t key) {
    switch (input_state) {
    case STATE_NORMAL: return normal_key(key);
    case STATE_INSERT: return insert_key(key);
    case STATE_REPLACE: return replace_key(key);
    case STATE_CMDLINE: return cmdline_key(key);
    case STATE_DISPLAY: return display_key(key);
    }
    return 0;
}

bool editing_state() {
    return input_state == STATE_NORMAL || input_state == STATE_INSERT || input_state == STATE_REPLACE;
}

void handle_timeout() {
    // A pending mapping comes first, here as in next_timeout, which picks the length of the wait;
    // a due preserve is left for a later pause.
    if (map_pending()) {
        map_timeout();
    } else if (keys_since_preserve >= PRESERVE_KEYS) {
        preserve_all();
        keys_since_preserve = 0;
    }
}

bool keys_waiting() { return input_queue.read_pos < input_queue.length || ConsoleKeyWaiting(); }

// Keys that find the screen as the keys before them left it, drawn: those
// of the paged display, which draws straight onto the console; Enter on a
// command line, whose command may hand the terminal to a shell or list over
// the screen; Ctrl-Z, which hands the terminal back to the shell.
bool needs_drawn_screen(int32_t key) {
    switch (input_state) {
    case STATE_DISPLAY: return true;
    case STATE_CMDLINE: return key == CTRL_M || key == CTRL_J;
    case STATE_NORMAL: return key == CTRL_Z;
    default: return false;
    }
}

// While the next key is already there, what this one draws waits for it:
// a burst of keys typed ahead ends in one screen update.
void before_key(int32_t key) {
    if (needs_drawn_screen(key))
        release_screen();
    else if (current_window && keys_waiting())
        hold_screen(current_window->driver);
}

// Keys the editor types itself (a buffer executed, '.', a mapping) can be
// many; now and then they look for a stop as a long command does.
constexpr uint32_t KEYS_BETWEEN_LOOKS = 256;

void drain_input_queue() {
    bool changed = false;
    uint32_t handled = 0;
    for (int32_t key = next_input_key(); key >= 0; key = next_input_key()) {
        before_key(key);
        if (handle_key(key)) changed = true;
        if (++handled % KEYS_BETWEEN_LOOKS == 0 && kf_has_unread(&input_queue)) interrupt_requested();
        // A stop ends all that the key set going: the rest of its mapping
        // or of the buffer it executes.  Keys typed after it are still in
        // the console, and come as keys of their own.
        if (interrupted) kf_clear(&input_queue);
        // The command line and a listing draw themselves; the cursor belongs
        // to the text again only once they are left.
        if (changed && editing_state()) {
            keep_cursor_visible(current_window);
            compute_cursor(current_window);
            place_cursor(current_window);
        }
    }
}

void settle_interrupt() {
    if (!interrupted) return;
    if (report_interrupt) {
        show_message(current_window, u"Interrupted");
        place_cursor(current_window);
    }
    interrupted = 0;
    report_interrupt = 0;
}

int32_t next_timeout() {
    if (map_pending()) return param_value(P_TIMEOUT);
    if (keys_since_preserve >= PRESERVE_KEYS) {
        // Seconds as milliseconds; a longer wait than 32 bits hold is as good as forever.
        int64_t ms = static_cast<int64_t>(param_value(P_PRESERVETIME)) * 1000;
        if (ms > INT32_MAX) return INT32_MAX;
        return ms < INT32_MIN ? INT32_MIN : static_cast<int32_t>(ms);
    }
    return 0;
}

} // namespace

int32_t dispatch_event(InputEvent event) {
    // An interrupt from outside ends a listing as Ctrl-C does; elsewhere
    // nothing runs that it could stop, and the user is told it came.
    bool outside_interrupt = event.kind == EVENT_KEY && event.key == CONSOLE_INTERRUPTED;
    if (outside_interrupt && input_state != STATE_DISPLAY) {
        interrupted = 1;
        report_interrupt = 1;
    } else if (event.kind == EVENT_KEY) {
        keys_since_preserve++;
        executions_since_key = 0;
        message_key_typed();
        if (outside_interrupt) {
            feed_key(CTRL_C);
        } else if (event.key > 0 && (event.key & CONSOLE_PASTED)) {
            // What the mapper held is handled first: the pasted key is then
            // alone in the input queue, where nothing moves it.
            map_timeout();
            drain_input_queue();
            feed_pasted_key(event.key & ~CONSOLE_PASTED);
        } else {
            feed_key(event.key);
        }
    } else if (event.kind == EVENT_TIMEOUT) {
        handle_timeout();
    }
    drain_input_queue();
    settle_interrupt();
    if (screen_held() && !keys_waiting()) release_screen();
    return next_timeout();
}

int normal_key(int32_t key) {
    // Whatever the command does to message_state is undone when it returns.
    unsigned saved = message_state;
    int result = normal_command(key);
    message_state = saved;
    return result;
}

int cmdline_key(int32_t key) {
    CmdlineAnswer answer = cmdline_edit(current_window, key);
    if (answer == CMDLINE_CANCELLED) {
        show_file_info(current_window);
        redraw_window(current_window);
        return 0;
    }
    if (answer != CMDLINE_COMPLETE) return 0;
    const char16_t *text = cmdline_text();
    char16_t prompt = text[0];
    yank_store_text(prompt, text, true);
    switch (prompt) {
    case u'!': filter_lines(current_window, text + 1); break;
    case u'/':
    case u'?':
        search_command(current_window, text + 1, prompt);
        keep_cursor_visible(current_window);
        break;
    case u':': ex_execute(text + 1, true); break;
    default: break;
    }
    return 1;
}

int display_key(int32_t key) {
    if (key == CTRL_C) {
        interrupted = 1;
        report_interrupt = 1;
    }
    return display_page(current_window);
}
