// Preserve files: a copy of a modified buffer in the home directory, always
// UTF-16 with CR LF whatever the buffer's own code type and format, so that
// any copy of the editor can read it back.
#include "files/preserve.h"

#include <cstdio>
#include <string>
#include <vector>

#include "console/process.h"
#include "core/input.h"
#include "display/message.h"
#include "display/windows.h"
#include "files/fileerror.h"
#include "files/format.h"
#include "files/private.h"
#include "files/replacement.h"
#include "files/textfile.h"
#include "params/params.h"
#include "text/model.h"

namespace {

constexpr int32_t PRESERVE_KEYS = 60;
enum { PRESERVE_UNSAFE = 0, PRESERVE_STANDARD = 1, PRESERVE_PARANOID = 3 };

// The copy each buffer last put under its preserve name.  A name is the
// buffer's only while it holds that very file: one deleted after a write may
// since have been claimed by another buffer or another session, and a file
// or link planted there is nobody's copy to write over.
struct Claim {
    Buffer *buffer;
    std::u16string name;
    FileIdentity id;
};
std::vector<Claim> claims;

Claim *claim_of(const Buffer *buffer) {
    if (!buffer->preserve_name) return nullptr;
    for (Claim &c : claims)
        if (c.buffer == buffer) return c.name == buffer->preserve_name ? &c : nullptr;
    return nullptr;
}

bool copy_is_ours(const Buffer *buffer) {
    const Claim *c = claim_of(buffer);
    return c && file_holds(buffer->preserve_name, c->id);
}

void record_claim(Buffer *buffer, char16_t *name, const FileIdentity &id) {
    if (name != buffer->preserve_name) {
        free_mem(buffer->preserve_name);
        buffer->preserve_name = name;
    }
    for (Claim &c : claims)
        if (c.buffer == buffer) {
            c.name = name;
            c.id = id;
            return;
        }
    claims.push_back(Claim{buffer, name, id});
}

// The buffer's text through the stream, which is closed.
bool write_copy(Window *window, FILE *stream) {
    TextFile *file = text_attach(stream, CODE_UNICODE);
    if (!file) return false;
    file->to_disk = true;
    return text_write_lines(window, file, nullptr, nullptr, nullptr, nullptr, FORMAT_DOS);
}

enum CopyResult { COPY_DONE, COPY_NOT_MADE, COPY_NOT_WRITTEN };

// Gives the complete copy, made under a name of its own, the buffer's
// preserve name: over the buffer's last copy while the name still holds it,
// else (a first copy, or one in another directory) under the first name
// nothing holds, the out-of-date one going.  Null when it took none.
char16_t *place_copy(Buffer *buffer, const char16_t *temp, TempPlace place) {
    const char16_t *base = buffer->filename ? buffer->filename : u"unnamed";
    bool replacing = copy_is_ours(buffer);
    if (replacing && file_rename_over(temp, buffer->preserve_name)) return buffer->preserve_name;
    file_error_clear();
    char16_t *name = temp_finish(temp, base, place);
    if (name && replacing) file_delete(buffer->preserve_name);
    return name;
}

// One try in the place.  The new copy is written under a name no copy
// has and is complete on the disk before it takes the buffer's preserve
// name, so that a kill or a full disk during the write never leaves part of
// a copy under a copy's name, and the last one stays whole; a partial copy
// is removed (or, after a kill, by the next start, files/leftovers.h).
CopyResult copy_in(Window *window, TempPlace place) {
    Buffer *buffer = window->buffer;
    char16_t *temp = nullptr;
    FILE *stream = temp_begin(buffer->filename ? buffer->filename : u"unnamed", place, &temp);
    if (!stream) return COPY_NOT_MADE;
    // Known once complete, as the name will hold it after the rename.
    FileIdentity id;
    char16_t *name = write_copy(window, stream) && file_identity(temp, &id) ? place_copy(buffer, temp, place) : nullptr;
    if (!name) file_delete(temp);
    free_mem(temp);
    if (!name) return COPY_NOT_WRITTEN;
    record_claim(buffer, name, id);
    return COPY_DONE;
}

} // namespace

void reset_preserve_state() { claims.clear(); }

void preserve_discard(Buffer *buffer) {
    if (copy_is_ours(buffer)) file_delete(buffer->preserve_name);
}

namespace {

// The system's reason for the try just made, kept over the next try.
std::u16string cause_noted() {
    const char16_t *reason = file_error_reason();
    return reason ? std::u16string(reason) : std::u16string();
}

void show_not_kept(Window *window, Window *report, CopyResult result, const std::u16string &cause) {
    Buffer *buffer = window->buffer;
    // The name of the last copy, which is still there; else the name a new
    // copy would have had in the home directory.
    bool kept = copy_is_ours(buffer);
    char16_t *meant = kept ? nullptr : temp_name(buffer->filename ? buffer->filename : u"unnamed");
    const char16_t *shown = kept ? buffer->preserve_name : meant;
    const char16_t *what = result == COPY_NOT_WRITTEN ? u"Error writing" : u"Can't open";
    if (!shown)
        show_error(report, u"Can't create name for preserve file");
    else if (cause.empty())
        show_error(report, u"%s preserve file %s", what, shown);
    else
        show_error(report, u"%s preserve file %s: %s", what, shown, cause.c_str());
    free_mem(meant);
}

// The home directory first; one that is missing, read-only or full leaves
// the copy to the temporary directory, and the user is told where it went.
// With no report window nothing is shown (the console's control events,
// whose handler must leave the screen alone).
bool preserve_buffer(Window *window, Window *report) {
    file_error_clear();
    CopyResult result = copy_in(window, TEMP_HOME);
    std::u16string cause = cause_noted();
    if (result != COPY_DONE) {
        file_error_clear();
        CopyResult second = copy_in(window, TEMP_FALLBACK);
        if (second == COPY_DONE)
            show_message(report, u"The home directory took no preserve file: kept as %s",
                         window->buffer->preserve_name);
        if (second != COPY_NOT_MADE) {
            result = second;
            cause = cause_noted();
        }
    }
    if (result != COPY_DONE && report) show_not_kept(window, report, result, cause);
    return result == COPY_DONE;
}

bool seen_before(Window *start, Window *window) {
    for (Window *w = start; w != window; w = next_window(w))
        if (w->buffer == window->buffer) return true;
    return false;
}

} // namespace

bool preserve_before_write(Window *window, bool *made) {
    *made = false;
    int32_t mode = param_value(P_PRESERVE);
    if (mode == PRESERVE_UNSAFE) return true;
    if (mode == PRESERVE_STANDARD && copy_is_ours(window->buffer) && keys_since_preserve < PRESERVE_KEYS) return true;
    *made = preserve_buffer(window, window);
    return *made;
}

const char16_t *preserve_copy(Buffer *buffer) { return copy_is_ours(buffer) ? buffer->preserve_name : nullptr; }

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
