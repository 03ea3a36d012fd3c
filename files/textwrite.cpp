// Writing a range of a buffer's lines as a text file.
#include "display/message.h"
#include "files/codepage.h"
#include "files/format.h"
#include "files/preserve.h"
#include "files/textfile.h"
#include "params/params.h"
#include "text/model.h"

namespace {

void select_parameters() {
    format_select(param_value(P_FORMAT));
    codetype_select(param_value(P_CODETYPE));
}

bool past_end(const Buffer *buffer, const Line *line) { return !line || line == buffer->tail || !line_next(line); }

// A character the code page cannot hold would be written as '?': the file
// is left alone instead, and the first line that cannot be written named.
bool range_converts(Window *window, const char16_t *path, Line *first, Line *last) {
    if (current_codetype != CODE_MULTIBYTE) return true;
    Buffer *buffer = window->buffer;
    int32_t codepage = param_value(P_CODEPAGE);
    for (Line *line = first ? first : buffer->first; !past_end(buffer, line); line = line_next(line)) {
        if (!codepage_encodable(codepage, line->text, wstr_len(line->text))) {
            show_error(window, u"\"%s\" Line %ld cannot be written in code page %d", path,
                       static_cast<int32_t>(line_number(line)), codepage);
            return false;
        }
        if (line == last) break;
    }
    return true;
}

bool whole_buffer(const Buffer *buffer, const Line *first, const Line *last) {
    return (!first || first == buffer->first) && (!last || last == last_line(buffer));
}

} // namespace

bool text_write_lines(Window *window, TextFile *file, Line *first, Line *last, int32_t *chars, int32_t *lines,
                      int32_t format) {
    Buffer *buffer = window->buffer;
    const TextFormat &f = text_formats[format >= 0 && format < FORMAT_COUNT ? format : 2];
    int32_t char_count = 0, line_count = 0;
    for (Line *line = first ? first : buffer->first; !past_end(buffer, line); line = line_next(line)) {
        int32_t n = text_puts(line->text, file);
        if (n < 0 || text_putc(f.first_terminator, file) < 0 ||
            (f.second_terminator != -1 && text_putc(f.second_terminator, file) < 0)) {
            text_close(file);
            return false;
        }
        char_count += n + (f.second_terminator != -1 ? 2 : 1);
        line_count++;
        if (line == last) break;
    }
    if (text_close(file) != 0) return false;
    if (chars) *chars = char_count;
    if (lines) *lines = line_count;
    return true;
}

bool text_write_file(Window *window, const char16_t *path, Line *first, Line *last, bool force) {
    Buffer *buffer = window->buffer;
    select_parameters();
    if ((param_value(P_READONLY) || (buffer->flags & BUF_READONLY)) && !force) {
        show_error(window, u"\"%s\" File is read only", path);
        return false;
    }
    show_message(window, u"\"%s\" [%s,%s]", path, current_codetype_name, current_format_name);
    if (!preserve_before_write(window)) return false;
    if (!file_writable(path)) {
        show_error(window, u"\"%s\" Permission denied", path);
        return false;
    }
    if (!range_converts(window, path, first, last)) return false;
    TextFile *file = text_open(path, u"w", current_codetype);
    if (!file) {
        show_error(window, u"Can't write \"%s\"", path);
        return false;
    }
    int32_t chars = 0, lines = 0;
    if (!text_write_lines(window, file, first, last, &chars, &lines, param_value(P_FORMAT))) return false;
    show_message(window, u"\"%s\" [%s,%s] %ld/%ld", path, current_codetype_name, current_format_name, lines, chars);
    if (param_value(P_PRESERVE) < 3 && buffer->preserve_name) file_delete(buffer->preserve_name);
    if (whole_buffer(buffer, first, last)) buffer->flags &= ~BUF_MODIFIED;
    select_parameters();
    return true;
}
