// What a read could not keep (NUL characters, the odd last byte of a UTF-16
// file, the text after an end-of-file character) is not in the buffer: a
// write over the file it came from would lose it without a word, so such a
// write waits for the user to insist.
#include "display/message.h"
#include "files/filestamp.h"
#include "files/form.h"
#include "text/model.h"

namespace {

bool own_file(const Buffer *buffer, const char16_t *path) {
    return buffer->filename && path && file_same(buffer->filename, path);
}

} // namespace

bool write_keeps_what_was_read(Window *window, const char16_t *path, bool force) {
    const Buffer *buffer = window->buffer;
    if (force || !own_file(buffer, path)) return true;
    int32_t nuls = buffer->form_lost_nuls;
    if (nuls > 0) {
        show_error(window, u"\"%s\" had %ld null character%s that %s not kept: use ! to write anyway", path, nuls,
                   nuls == 1 ? u"" : u"s", nuls == 1 ? u"is" : u"are");
        return false;
    }
    if (buffer->form_flags & FORM_LOST_ODD_BYTE) {
        show_error(window, u"\"%s\" had an odd last byte that is not kept: use ! to write anyway", path);
        return false;
    }
    if (buffer->form_flags & FORM_LOST_AFTER_EOF) {
        show_error(window, u"\"%s\" had text after a Ctrl-Z that is not kept: use ! to write anyway", path);
        return false;
    }
    return true;
}

void form_written(Buffer *buffer, const char16_t *path) {
    if (!own_file(buffer, path)) return;
    buffer->form_flags &= ~FORM_LOST;
    buffer->form_lost_nuls = 0;
}
