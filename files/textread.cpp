// Reading a text file into a chain of lines.  Reading is tolerant: a
// two-character line end also accepts either character alone, and the first
// line of a file being edited may switch the format to the one it uses.
#include <cstring>

#include "display/message.h"
#include "files/format.h"
#include "files/textfile.h"
#include "params/params.h"
#include "text/model.h"

namespace {

constexpr size_t AREA_START = 1024;

enum ReadState { LINE_START, IN_LINE, AFTER_FIRST };

struct LineReader {
    TextFile *file;
    bool detect;
    char16_t *area;
    size_t capacity;
    size_t pos;
    ReadState state;
    int32_t chars;
    int32_t nuls;
    bool incomplete;
    LineChain lines;
};

// Room for one more character and the terminator.  The area doubles, so a
// line of millions of characters costs no more than a short one per byte.
bool make_room(LineReader *r) {
    if (r->pos + 1 < r->capacity) return true;
    size_t capacity = r->capacity * 2;
    char16_t *area = alloc_wchars(capacity);
    if (!area) return false;
    std::memcpy(area, r->area, r->pos * sizeof(char16_t));
    free_mem(r->area);
    r->area = area;
    r->capacity = capacity;
    return true;
}

bool complete_line(LineReader *r) {
    r->detect = false; // only the first line may change the parameters
    Line *line = new_line(static_cast<int32_t>(r->pos + 1));
    if (!line) return false;
    std::memcpy(line->text, r->area, r->pos * sizeof(char16_t));
    line->text[r->pos] = 0;
    chain_append(&r->lines, line);
    r->pos = 0;
    r->state = LINE_START;
    return true;
}

bool store(LineReader *r, int32_t c) {
    if (c == 0) {
        r->nuls++;
        return true;
    }
    if (!make_room(r)) return false;
    r->area[r->pos++] = static_cast<char16_t>(c);
    r->state = IN_LINE;
    return true;
}

// One character in states line start and in line: 1 line complete, 0 go on,
// -1 out of memory.
int take_in_line(LineReader *r, int32_t c) {
    const TextFormat &f = current_format;
    if (c == f.first_terminator) {
        if (f.second_terminator == -1) return 1;
        r->state = AFTER_FIRST;
        return 0;
    }
    if (f.second_terminator != -1 && c == f.second_terminator && f.fallback && format_find_single(c, r->detect))
        return 1; // a lone LF under "dos" or "tos"
    return store(r, c) ? 0 : -1;
}

int take_after_first(LineReader *r, int32_t c) {
    const TextFormat &f = current_format;
    if (c == f.second_terminator) return 1;
    int32_t first = f.first_terminator;
    text_ungetc(c, r->file);                                          // read again, under the format current by then
    if (f.fallback && format_find_single(first, r->detect)) return 1; // a lone CR
    return store(r, first) ? 0 : -1;
}

// The read loop: false when memory ran out.
bool read_lines(LineReader *r) {
    for (;;) {
        int32_t c = text_getc(r->file);
        if (c == -1 || c == current_format.eof_char) {
            if (r->state == LINE_START) return true;
            r->incomplete = true; // a pending first terminator is dropped
            return complete_line(r);
        }
        r->chars++;
        int result = r->state == AFTER_FIRST ? take_after_first(r, c) : take_in_line(r, c);
        if (result < 0 || (result > 0 && !complete_line(r))) return false;
    }
}

void select_parameters() {
    format_select(param_value(P_FORMAT));
    codetype_select(param_value(P_CODETYPE));
}

void show_summary(Window *window, const char16_t *path, const char16_t *note, const LineReader *r) {
    GrowString extras = {};
    if (r->nuls) gs_format(&extras, u" (%ld null character%s)", r->nuls, r->nuls == 1 ? u"" : u"s");
    if (r->incomplete) gs_format(&extras, u" (incomplete last line)");
    show_message(window, u"\"%s\" [%s,%s]%s %ld/%ld%s", path, current_codetype_name, current_format_name, note,
                 r->lines.count, r->chars, extras.length ? gs_text(&extras) : empty_text);
    gs_free(&extras);
}

} // namespace

bool format_find_single(int32_t c, bool switch_format) {
    for (int32_t i = 0; i < FORMAT_COUNT; i++) {
        if (text_formats[i].first_terminator != c || text_formats[i].second_terminator != -1) continue;
        if (switch_format) {
            format_select(i);
            param_store(P_FORMAT, i);
            param_mark_changed(P_FORMAT);
        }
        return true;
    }
    return false;
}

int32_t text_read_file(Window *window, const char16_t *path, Line **first, Line **last, const char16_t *note,
                       const char16_t *missing, bool detect) {
    LineReader r = {};
    r.area = alloc_wchars(AREA_START);
    if (!r.area) return -4;
    r.capacity = AREA_START;
    r.detect = detect;
    select_parameters();
    r.file = text_open(path, u"r", current_codetype);
    if (!r.file) {
        free_mem(r.area);
        *first = *last = nullptr;
        if (file_exists(path)) {
            show_error(window, u"Can't read \"%s\"", path);
            return -2;
        }
        show_message(window, u"\"%s\"%s [%s,%s]", path, missing, current_codetype_name, current_format_name);
        return -1;
    }
    if (r.file->codetype != current_codetype) {
        codetype_select(r.file->codetype);
        if (detect) {
            param_store(P_CODETYPE, r.file->codetype);
            param_mark_changed(P_CODETYPE);
        }
    }
    show_message(window, u"\"%s\"[%s] %s", path, current_codetype_name, note);
    bool ok = read_lines(&r);
    free_mem(r.area);
    text_close(r.file);
    select_parameters();
    if (!ok) {
        free_lines(r.lines.first);
        *first = *last = nullptr;
        return -4;
    }
    show_summary(window, path, note, &r);
    *first = r.lines.first;
    *last = r.lines.last;
    return r.lines.count;
}
