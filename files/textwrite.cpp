// Writing a range of a buffer's lines as a text file.  A file that a new one
// can replace without changing what it is gets a new file beside it, written
// in one pass and renamed over it once it is on the disk: a line the code
// page cannot hold, or a failed write, leaves the old file untouched.  Any
// other file is written in place, after the preserve copy and after every
// line is known to convert, since a failure there would lose it; the copy
// goes only once the file is on the disk.
#include "display/message.h"
#include "files/codepage.h"
#include "files/fileerror.h"
#include "files/form.h"
#include "files/format.h"
#include "files/preserve.h"
#include "files/replacement.h"
#include "files/textfile.h"
#include "params/params.h"
#include "text/model.h"

namespace {

enum PutResult { PUT_DONE, PUT_FAILED, PUT_REFUSED };

struct Written {
    int32_t chars;
    int32_t lines;
    Line *refused; // the first line the code page cannot hold
};

bool past_end(const Buffer *buffer, const Line *line) { return !line || line == buffer->tail || !line_next(line); }

// A buffer that holds no lines writes none: its one line is a placeholder.
Line *first_written(const Buffer *buffer, Line *first) {
    if (buffer->no_lines) return buffer->tail;
    return first ? first : buffer->first;
}

bool read_only_refused(Window *window, const char16_t *path, bool force) {
    if (force || (!param_value(P_READONLY) && !(window->buffer->flags & BUF_READONLY))) return false;
    show_error(window, u"\"%s\" File is read only", path);
    return true;
}

// The system's reason when it gave one.
void show_failure(Window *window, const char16_t *path) {
    const char16_t *reason = file_error_reason();
    if (reason)
        show_error(window, u"\"%s\" %s", path, reason);
    else
        show_error(window, u"Can't write \"%s\"", path);
}

void show_refused(Window *window, const char16_t *path, const Line *line) {
    show_error(window, u"\"%s\" Line %ld cannot be written in code page %d", path,
               static_cast<int32_t>(line_number(line)), param_value(P_CODEPAGE));
}

// A character the code page cannot hold would be written as '?': the file
// is left alone instead, and the first line that cannot be written named.
bool range_converts(Window *window, const char16_t *path, Line *first, Line *last) {
    if (current_codetype != CODE_MULTIBYTE) return true;
    Buffer *buffer = window->buffer;
    int32_t codepage = param_value(P_CODEPAGE);
    for (Line *line = first_written(buffer, first); !past_end(buffer, line); line = line_next(line)) {
        if (!codepage_encodable(codepage, line->text, wstr_len(line->text))) {
            show_refused(window, path, line);
            return false;
        }
        if (line == last) break;
    }
    return true;
}

bool whole_buffer(const Buffer *buffer, const Line *first, const Line *last) {
    return (!first || first == buffer->first) && (!last || last == last_line(buffer));
}

// Each line is measured and encoded in one pass, its terminators encoded
// once for all; with check, the first line the code page cannot hold ends
// the write.  With open_end the buffer's last line, when it is written,
// goes without them.
PutResult put_lines(Window *window, TextFile *file, Line *first, Line *last, int32_t format, bool check, bool open_end,
                    Written *out) {
    Buffer *buffer = window->buffer;
    const TextFormat &f = text_formats[format >= 0 && format < FORMAT_COUNT ? format : 2];
    const char16_t ends[2] = {static_cast<char16_t>(f.first_terminator), static_cast<char16_t>(f.second_terminator)};
    size_t end_length = f.second_terminator != -1 ? 2 : 1;
    unsigned char end_bytes[SHORT_ENCODING];
    size_t end_count = text_encode_short(file, ends, end_length, end_bytes);
    *out = {};
    Line *next = nullptr;
    for (Line *line = first_written(buffer, first); line && line != buffer->tail; line = next) {
        next = line_next(line);
        if (!next) break;
        bool ended = !open_end || next != buffer->tail;
        size_t length = 0;
        bool exact = true;
        if (!text_write_line(file, line->text, end_bytes, ended ? end_count : 0, &length, &exact)) return PUT_FAILED;
        if (check && !exact) {
            out->refused = line;
            return PUT_REFUSED;
        }
        out->chars += static_cast<int32_t>(length + (ended ? end_length : 0));
        out->lines++;
        if (line == last) break;
    }
    return PUT_DONE;
}

// Once the file is opened, and so emptied, a failure leaves part of the
// text in it: the message says where the whole of it is, if a copy holds it.
void show_failure_in_place(Window *window, const char16_t *path, bool fresh_copy) {
    const char16_t *copy = preserve_copy(window->buffer);
    const char16_t *reason = file_error_reason();
    if (!copy)
        show_failure(window, path);
    else if (!reason)
        show_error(window, u"Can't write \"%s\"; %s %s", path,
                   fresh_copy ? u"the text is safe in" : u"the last preserve copy is in", copy);
    else
        show_error(window, u"\"%s\" %s; %s %s", path, reason,
                   fresh_copy ? u"the text is safe in" : u"the last preserve copy is in", copy);
}

// Whether the system lets the file be written is for it to say: the
// superuser may write a file without a write bit, and a file system mounted
// read-only or a file in use says so by its own cause.  The text is on the
// disk, and the file closed, before the copy that stands for it may go
// (text_write_file removes it).
bool write_in_place(Window *window, const char16_t *path, Line *first, Line *last, Written *out) {
    bool fresh_copy = false;
    if (!preserve_before_write(window, &fresh_copy)) return false;
    if (!range_converts(window, path, first, last)) return false;
    file_error_clear();
    FILE *stream = file_open(path, "wb");
    if (!stream) {
        show_failure(window, path);
        return false;
    }
    // Opened, the file is empty: from here on a failure leaves it partial.
    TextFile *file = text_attach(stream, current_codetype, buffer_big_endian(window->buffer));
    if (!file) {
        show_failure_in_place(window, path, fresh_copy);
        return false;
    }
    file->to_disk = true;
    Buffer *buffer = window->buffer;
    PutResult result = put_lines(window, file, first, last, buffer_format(buffer), false, buffer_open_end(buffer), out);
    bool ok = result == PUT_DONE && text_flush(file) && file_sync(file->stream);
    if (text_close(file) != 0) ok = false;
    if (!ok) show_failure_in_place(window, path, fresh_copy);
    return ok;
}

// The new file is complete and on the disk before it takes the name.
bool finish_replacement(TextFile *file, PutResult result, const char16_t *temp, const char16_t *path) {
    bool ok = result == PUT_DONE && text_flush(file) && file_sync(file->stream);
    if (text_close(file) != 0) ok = false;
    return ok && file_rename_over(temp, path);
}

bool write_replacing(Window *window, const char16_t *path, Line *first, Line *last, Written *out) {
    if (!preserve_before_replace(window)) return false;
    file_error_clear();
    char16_t *temp = nullptr;
    bool refused = false;
    FILE *stream = file_create_beside(path, &temp, &refused);
    // A folder that takes no new file may still let the file be written.
    // No space or no inode left is the write's failure: in place it would
    // empty the file first and then fail the same way.
    if (!stream && refused) return write_in_place(window, path, first, last, out);
    if (!stream) {
        show_failure(window, path);
        return false;
    }
    TextFile *file = text_attach(stream, current_codetype, buffer_big_endian(window->buffer));
    if (file) file->to_disk = true;
    Buffer *buffer = window->buffer;
    PutResult result =
        file ? put_lines(window, file, first, last, buffer_format(buffer), true, buffer_open_end(buffer), out)
             : PUT_FAILED;
    bool ok = file && finish_replacement(file, result, temp, path);
    if (!ok) file_delete(temp);
    free_mem(temp);
    if (result == PUT_REFUSED)
        show_refused(window, path, out->refused);
    else if (!ok)
        show_failure(window, path);
    return ok;
}

} // namespace

bool text_write_lines(Window *window, TextFile *file, Line *first, Line *last, int32_t *chars, int32_t *lines,
                      int32_t format) {
    Written written;
    PutResult result = put_lines(window, file, first, last, format, false, false, &written);
    // A file meant for the disk is on it before it is closed.
    if (result == PUT_DONE && file->to_disk && !(text_flush(file) && file_sync(file->stream))) result = PUT_FAILED;
    if (text_close(file) != 0 || result != PUT_DONE) return false;
    if (chars) *chars = written.chars;
    if (lines) *lines = written.lines;
    return true;
}

bool text_write_file(Window *window, const char16_t *path, Line *first, Line *last, bool force) {
    Buffer *buffer = window->buffer;
    select_buffer_form(buffer);
    if (read_only_refused(window, path, force)) return false;
    if (!write_keeps_what_was_read(window, path, force)) return false;
    show_message(window, u"\"%s\" [%s,%s]", path, current_codetype_name, current_format_name);
    Written written = {};
    bool ok = file_replaceable(path) ? write_replacing(window, path, first, last, &written)
                                     : write_in_place(window, path, first, last, &written);
    if (!ok) return false;
    show_message(window, u"\"%s\" [%s,%s] %ld/%ld", path, current_codetype_name, current_format_name, written.lines,
                 written.chars);
    if (param_value(P_PRESERVE) < 3) preserve_discard(buffer);
    if (whole_buffer(buffer, first, last)) {
        buffer->flags &= ~BUF_MODIFIED;
        form_written(buffer, path);
    }
    return true;
}

bool text_append_file(Window *window, const char16_t *path, Line *first, Line *last, bool force) {
    select_buffer_form(window->buffer);
    if (read_only_refused(window, path, force)) return false;
    show_message(window, u"\"%s\" [%s,%s]", path, current_codetype_name, current_format_name);
    file_error_clear();
    // A '?' for a character the code page lacks is no failure that could be
    // taken back below: every line must convert first.
    if (!range_converts(window, path, first, last)) return false;
    int64_t old_length = file_length(path);
    TextFile *file = text_open(path, u"a", current_codetype, buffer_big_endian(window->buffer));
    Written written = {};
    Buffer *buffer = window->buffer;
    PutResult result =
        file ? put_lines(window, file, first, last, buffer_format(buffer), false, buffer_open_end(buffer), &written)
             : PUT_FAILED;
    bool ok = file && result == PUT_DONE && text_flush(file);
    // Part of the lines at the end would pass for a whole file: the file
    // ends where it did (the mark of a new unicode file goes too), or goes
    // when the append made it.
    if (file && !ok) file_cut_back(file->stream, old_length >= 0 ? old_length : 0);
    if (file && text_close(file) != 0) ok = false;
    if (file && !ok && old_length < 0) file_delete(path);
    if (ok)
        show_message(window, u"\"%s\" [%s,%s] %ld/%ld", path, current_codetype_name, current_format_name, written.lines,
                     written.chars);
    else
        show_failure(window, path);
    return ok;
}
