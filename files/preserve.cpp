// Preserve files: a copy of a modified buffer in the home directory, always
// UTF-16 with CR LF whatever the buffer's own code type and format, so that
// any copy of the editor can read it back.
#include "files/preserve.h"

#include "console/process.h"
#include "core/input.h"
#include "display/message.h"
#include "display/windows.h"
#include "files/format.h"
#include "files/private.h"
#include "files/textfile.h"
#include "params/params.h"
#include "text/model.h"

namespace {

constexpr int32_t PRESERVE_KEYS = 60;
enum { PRESERVE_UNSAFE = 0, PRESERVE_STANDARD = 1, PRESERVE_PARANOID = 3 };

// A preserve file holds the user's text: only its owner may read it.
TextFile *preserve_open(Window *window) {
    Buffer *buffer = window->buffer;
    if (!buffer->preserve_name) {
        buffer->preserve_name = temp_name(buffer->filename ? buffer->filename : u"unnamed");
        if (!buffer->preserve_name) {
            show_error(window, u"Can't create name for preserve file");
            return nullptr;
        }
    }
    TextFile *file = nullptr;
    if (file_prepare_private(buffer->preserve_name)) file = text_open(buffer->preserve_name, u"w", CODE_UNICODE);
    if (!file) show_error(window, u"Can't open preserve file %s", buffer->preserve_name);
    return file;
}

bool preserve_write(Window *window, TextFile *file) {
    if (text_write_lines(window, file, nullptr, nullptr, nullptr, nullptr, FORMAT_DOS)) return true;
    show_error(window, u"Error writing preserve file %s", window->buffer->preserve_name);
    return false;
}

bool preserve_buffer(Window *window) {
    TextFile *file = preserve_open(window);
    return file && preserve_write(window, file);
}

bool seen_before(Window *start, Window *window) {
    for (Window *w = start; w != window; w = next_window(w))
        if (w->buffer == window->buffer) return true;
    return false;
}

} // namespace

bool preserve_before_write(Window *window) {
    int32_t mode = param_value(P_PRESERVE);
    if (mode == PRESERVE_UNSAFE) return true;
    const char16_t *name = window->buffer->preserve_name;
    if (mode == PRESERVE_STANDARD && name && file_exists(name) && keys_since_preserve < PRESERVE_KEYS) return true;
    return preserve_buffer(window);
}

bool preserve_before_replace(Window *window) {
    return param_value(P_PRESERVE) != PRESERVE_PARANOID || preserve_buffer(window);
}

// A buffer shown in several windows is written once.
bool preserve_all() {
    Window *start = current_window;
    if (!start) return true;
    bool ok = true;
    Window *w = start;
    do {
        if (w->buffer && (w->buffer->flags & BUF_MODIFIED) && !seen_before(start, w) && !preserve_buffer(w)) ok = false;
        w = next_window(w);
    } while (w && w != start);
    return ok;
}
