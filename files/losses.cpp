// What a read could not keep (NUL characters, the odd last byte of a UTF-16
// file, the text after an end-of-file character) is not in the buffer: a
// write over the file it came from would lose it without a word, so such a
// write waits for the user to insist.  So does one that would change bytes
// the buffer cannot tell apart: a character of a code page that spells it
// two ways, a line end of one terminator where the format writes two.
//
// These belong to the read: choosing another format or code page afterwards
// leaves them standing, and so does deleting the text they were found in,
// since the file on the disk still holds those bytes; only a write of the
// whole buffer over it, a new read, or a new name for the buffer ends them.
#include "display/message.h"
#include "files/filestamp.h"
#include "files/form.h"
#include "text/model.h"

namespace {

bool own_file(const Buffer *buffer, const char16_t *path) {
    return buffer->filename && path && file_same(buffer->filename, path);
}

bool lone_ends_kept(Window *window, const char16_t *path, int32_t lines, const char16_t *terminator) {
    if (lines <= 0) return true;
    show_error(window, u"\"%s\" had %ld line%s ended by %s alone, not CR LF: use ! to write anyway", path, lines,
               lines == 1 ? u"" : u"s", terminator);
    return false;
}

// Read again as binary with NUL for its line end, a file keeps every byte,
// NULs and all; one with a byte-order mark is read as UTF-16 whatever the
// code type, so that way is no help to it.  The way is named in few words,
// so that the message fits a row of 80 columns.
bool refused_over_nuls(Window *window, const char16_t *path, const Buffer *buffer) {
    int32_t nuls = buffer->form_lost_nuls;
    if (!(buffer->form_flags & FORM_MARKED))
        show_error(window, u"\"%s\" loses %ld NUL%s: use ! to write anyway, or :set ct=binary fmt=cstring and :e", path,
                   nuls, nuls == 1 ? u"" : u"s");
    else
        show_error(window, u"\"%s\" had %ld null character%s that %s not kept: use ! to write anyway", path, nuls,
                   nuls == 1 ? u"" : u"s", nuls == 1 ? u"is" : u"are");
    return false;
}

} // namespace

bool write_keeps_what_was_read(Window *window, const char16_t *path, bool force) {
    const Buffer *buffer = window->buffer;
    if (force || !own_file(buffer, path)) return true;
    if (buffer->form_lost_nuls > 0) return refused_over_nuls(window, path, buffer);
    if (buffer->form_flags & FORM_LOST_ODD_BYTE) {
        show_error(window, u"\"%s\" had an odd last byte that is not kept: use ! to write anyway", path);
        return false;
    }
    if (buffer->form_flags & FORM_LOST_AFTER_EOF) {
        show_error(window, u"\"%s\" had text after a Ctrl-Z that is not kept: use ! to write anyway", path);
        return false;
    }
    if (buffer->form_flags & FORM_LOST_SPELLING) {
        show_error(window, u"\"%s\" had second spellings that are not kept: use ! to write anyway", path);
        return false;
    }
    return lone_ends_kept(window, path, buffer->form_lone_lf, u"LF") &&
           lone_ends_kept(window, path, buffer->form_lone_cr, u"CR");
}

namespace {

void forget_losses(Buffer *buffer) {
    buffer->form_flags &= ~FORM_LOST;
    buffer->form_lost_nuls = 0;
    buffer->form_lone_cr = buffer->form_lone_lf = 0;
}

} // namespace

void form_written(Buffer *buffer, const char16_t *path) {
    if (own_file(buffer, path)) forget_losses(buffer);
}

void form_renamed(Buffer *buffer, const char16_t *path) {
    if (!own_file(buffer, path)) forget_losses(buffer);
}
