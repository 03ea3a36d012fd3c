// Preserve files: a copy of a modified buffer in the home directory, always
// UTF-16 with CR LF whatever the buffer's own code type and format, so that
// any copy of the editor can read it back.
#include "files/preserve.h"

#include <cstdio>

#include "console/process.h"
#include "core/input.h"
#include "display/message.h"
#include "display/windows.h"
#include "files/format.h"
#include "files/private.h"
#include "files/replacement.h"
#include "files/textfile.h"
#include "params/params.h"
#include "text/model.h"

namespace {

constexpr int32_t PRESERVE_KEYS = 60;
enum { PRESERVE_UNSAFE = 0, PRESERVE_STANDARD = 1, PRESERVE_PARANOID = 3 };

// The name stays with the buffer for the rest of the run.
bool preserve_named(Window *window, Window *report) {
    Buffer *buffer = window->buffer;
    if (buffer->preserve_name) return true;
    buffer->preserve_name = temp_name(buffer->filename ? buffer->filename : u"unnamed");
    if (!buffer->preserve_name) show_error(report, u"Can't create name for preserve file");
    return buffer->preserve_name != nullptr;
}

// The copy is made complete under a new name beside the last one and only
// then takes its name, so that a kill or a full disk during the write leaves
// the last good copy in place.  It holds the user's text: only its owner may
// read it.  With no report window nothing is shown (the console's control
// events, whose handler must leave the screen alone).
bool preserve_buffer(Window *window, Window *report) {
    if (!preserve_named(window, report)) return false;
    const char16_t *name = window->buffer->preserve_name;
    char16_t *temp = nullptr;
    FILE *stream = file_create_beside(name, &temp);
    bool kept_private = stream && file_prepare_private(temp);
    if (stream && !kept_private) std::fclose(stream);
    TextFile *file = kept_private ? text_attach(stream, CODE_UNICODE) : nullptr;
    if (!file) {
        if (temp) file_delete(temp);
        free_mem(temp);
        show_error(report, u"Can't open preserve file %s", name);
        return false;
    }
    file->to_disk = true;
    bool ok =
        text_write_lines(window, file, nullptr, nullptr, nullptr, nullptr, FORMAT_DOS) && file_rename_over(temp, name);
    if (!ok) {
        file_delete(temp);
        show_error(report, u"Error writing preserve file %s", name);
    }
    free_mem(temp);
    return ok;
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
    return preserve_buffer(window, window);
}

bool preserve_before_replace(Window *window) {
    return param_value(P_PRESERVE) != PRESERVE_PARANOID || preserve_buffer(window, window);
}

// A buffer shown in several windows is written once.
bool preserve_all(bool report) {
    Window *start = current_window;
    if (!start) return true;
    bool ok = true;
    Window *w = start;
    do {
        if (w->buffer && (w->buffer->flags & BUF_MODIFIED) && !seen_before(start, w) &&
            !preserve_buffer(w, report ? w : nullptr))
            ok = false;
        w = next_window(w);
    } while (w && w != start);
    return ok;
}
