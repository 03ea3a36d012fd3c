// Reading a text file into a chain of lines.  Reading is tolerant: a
// two-character line end also accepts either character alone, and the first
// line of a file being edited may switch the format to the one it uses.
// The format and code type the file was read in, and whatever could not be
// kept, become its buffer's.
//
// The converted block is searched for the few characters that mean
// something here (the terminators, NUL and the end-of-file character, all
// control characters); what lies between them is text, taken whole.  A line
// that lies inside one block becomes a line straight from the block; one cut
// by a block's end or by a dropped NUL is gathered in the area first.
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <initializer_list>

#include "display/message.h"
#include "files/form.h"
#include "files/format.h"
#include "files/textfile.h"
#include "text/model.h"

namespace {

constexpr size_t AREA_START = 1024;

enum ReadState { LINE_START, IN_LINE, AFTER_FIRST };

struct LineReader {
    TextFile *file;
    bool detect;
    int32_t format; // the row the read goes by, which the first line may switch
    TextFormat rules;
    char16_t *area;
    size_t capacity;
    size_t pos;       // characters of the line in the area
    size_t run_start; // the line's latest characters, still in the block
    size_t run_length;
    uint32_t stops; // the control characters that end a run of text, one bit each
    ReadState state;
    int32_t chars;
    int32_t nuls;
    int32_t lone_cr; // lines ended by one terminator where the format in force wants two
    int32_t lone_lf;
    bool incomplete;
    bool terminated; // some line ended with a terminator: the file shows its format
    bool after_eof;  // text followed the end-of-file character
    LineChain lines;
};

void set_stops(LineReader *r) {
    const TextFormat &f = r->rules;
    uint32_t stops = 1; // NUL
    for (int32_t c : {f.first_terminator, f.second_terminator, f.eof_char})
        if (c >= 0 && c < 32) stops |= 1u << c;
    r->stops = stops;
}

bool stops_run(uint32_t stops, char16_t c) { return c < 32 && ((stops >> c) & 1); }

// Whether any of four units is a control character, all four at once: a
// unit below 32 is the only one whose subtraction borrows into its top bit
// while that bit was clear.
bool any_control(const char16_t *units) {
    uint64_t group;
    std::memcpy(&group, units, sizeof group);
    return ((group - 0x0020002000200020ull) & ~group & 0x8000800080008000ull) != 0;
}

// The first unit from i on that ends a run of text, or end.
size_t find_stop(const char16_t *units, size_t i, size_t end, uint32_t stops) {
#if defined(__SSE2__)
    // Eight at a time where the processor has the registers for it: a unit
    // that loses nothing by subtracting 31 (saturating at 0) is below 32.
    const __m128i below = _mm_set1_epi16(31), zero = _mm_setzero_si128();
    while (i + 8 <= end) {
        __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        // Two bits for each unit below 32.
        auto controls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(group, below), zero)));
        while (controls) {
            unsigned bit = static_cast<unsigned>(__builtin_ctz(controls));
            size_t at = i + bit / 2;
            if (stops_run(stops, units[at])) return at;
            controls &= ~(3u << (bit & ~1u));
        }
        i += 8;
    }
#endif
    for (;;) {
        while (i + 4 <= end && !any_control(units + i)) i += 4;
        size_t limit = i + 4 < end ? i + 4 : end;
        for (; i < limit; i++)
            if (stops_run(stops, units[i])) return i;
        if (i >= end) return end;
    }
}

// Room for count more characters.  The area doubles, so a line of millions
// of characters costs no more than a short one per byte.
bool make_room(LineReader *r, size_t count) {
    if (r->pos + count <= r->capacity) return true;
    size_t capacity = r->capacity * 2;
    while (capacity < r->pos + count) capacity *= 2;
    char16_t *area = alloc_wchars(capacity);
    if (!area) return false;
    std::memcpy(area, r->area, r->pos * sizeof(char16_t));
    free_mem(r->area);
    r->area = area;
    r->capacity = capacity;
    return true;
}

// Moves the characters still in the block to the area, before the block
// changes or something else joins the line.
bool gather_run(LineReader *r) {
    if (r->run_length == 0) return true;
    if (!make_room(r, r->run_length)) return false;
    std::memcpy(r->area + r->pos, r->file->units + r->run_start, r->run_length * sizeof(char16_t));
    r->pos += r->run_length;
    r->run_length = 0;
    return true;
}

bool complete_line(LineReader *r) {
    r->detect = false; // only the first line may change the parameters
    Line *line = nullptr;
    if (r->pos == 0) {
        line = new_packed_line(r->file->units + r->run_start, static_cast<int32_t>(r->run_length));
    } else if (gather_run(r)) {
        line = new_packed_line(r->area, static_cast<int32_t>(r->pos));
    }
    if (!line) return false;
    chain_append(&r->lines, line);
    r->pos = r->run_length = 0;
    r->state = LINE_START;
    return true;
}

void go_by(LineReader *r, int32_t format) {
    r->format = format;
    r->rules = text_formats[format];
    format_select(format);
    set_stops(r);
}

// A switch of format on the first line changes the characters that matter.
// A line the terminator ends alone under the two-character format still in
// force comes back with both, which a write over the file must not do
// unasked.  The formats that take either alone are the CR LF ones.
bool find_single(LineReader *r, int32_t c) {
    int32_t single = format_find_single(c);
    if (single < 0) return false;
    if (r->detect) go_by(r, single);
    if (r->rules.second_terminator != -1) (c == '\r' ? r->lone_cr : r->lone_lf)++;
    return true;
}

// The text up to the next character that matters: 0 go on, 1 a character
// that matters is next.
int take_run(LineReader *r) {
    TextFile *f = r->file;
    size_t start = f->unit_pos, end = f->unit_count, i = find_stop(f->units, start, end, r->stops);
    if (i == start) return 1;
    if (r->run_length == 0) r->run_start = start;
    r->run_length += i - start;
    r->chars += static_cast<int32_t>(i - start);
    r->state = IN_LINE;
    f->unit_pos = i;
    return i < end ? 1 : 0;
}

// One character in states line start and in line: 1 line complete, 0 go on,
// -1 out of memory.
int take_in_line(LineReader *r, char16_t c) {
    const TextFormat &f = r->rules;
    if (c == f.first_terminator) {
        if (f.second_terminator == -1) return 1;
        r->state = AFTER_FIRST;
        return 0;
    }
    if (f.second_terminator != -1 && c == f.second_terminator && f.fallback && find_single(r, c))
        return 1; // a lone LF under "dos" or "tos"
    if (c == 0) {
        r->nuls++;
        return gather_run(r) ? 0 : -1; // the text after it no longer follows in the block
    }
    // A character that ends runs under no format in force now: text after all.
    if (!gather_run(r) || !make_room(r, 1)) return -1;
    r->area[r->pos++] = c;
    r->state = IN_LINE;
    return 0;
}

// The character after a first terminator; consumed tells whether it was
// taken, or is to be read again under the format current by then.
int take_after_first(LineReader *r, char16_t c, bool *consumed) {
    const TextFormat &f = r->rules;
    *consumed = c == f.second_terminator;
    if (*consumed) return 1;
    int32_t first = f.first_terminator;
    if (f.fallback && find_single(r, first)) return 1; // a lone CR
    if (!gather_run(r) || !make_room(r, 1)) return -1;
    r->area[r->pos++] = static_cast<char16_t>(first);
    r->state = IN_LINE;
    return 0;
}

// At the end of the file or its end-of-file character.  A first terminator
// still waiting for its second is dropped from a text file's last line; a
// binary file's keeps it as a character, since that line is written back
// without a line end and the byte would be lost.
bool finish(LineReader *r) {
    if (r->state == LINE_START) return true;
    r->incomplete = true;
    if (r->state == AFTER_FIRST && r->file->codetype == CODE_BINARY) {
        if (!gather_run(r) || !make_room(r, 1)) return false;
        r->area[r->pos++] = static_cast<char16_t>(r->rules.first_terminator);
    }
    return complete_line(r);
}

// The end-of-file character ends the read; what follows it stays unread.
int take_eof_char(LineReader *r) {
    if (!finish(r)) return -1; // first, while the line may still be in the block
    r->file->unit_pos++;
    r->after_eof = text_getc(r->file) >= 0;
    return 1;
}

// One character that matters: 1 the read is over, 0 go on, -1 out of memory.
int take_special(LineReader *r) {
    TextFile *f = r->file;
    char16_t c = f->units[f->unit_pos];
    if (c == r->rules.eof_char) return take_eof_char(r);
    // A character read again after a lone first terminator counts twice.
    r->chars++;
    bool consumed = true;
    int result = r->state == AFTER_FIRST ? take_after_first(r, c, &consumed) : take_in_line(r, c);
    if (consumed) f->unit_pos++;
    if (result > 0) r->terminated = true;
    if (result < 0 || (result > 0 && !complete_line(r))) return -1;
    return 0;
}

// The read loop: false when memory ran out.
bool read_lines(LineReader *r) {
    TextFile *f = r->file;
    set_stops(r);
    for (;;) {
        if (f->unit_pos == f->unit_count) {
            if (!gather_run(r)) return false;
            if (!text_next_block(f)) return finish(r);
        }
        if (r->state != AFTER_FIRST && take_run(r) == 0) continue;
        int result = take_special(r);
        if (result != 0) return result > 0;
    }
}

// What the file turned out to be; one that shows no line end of its own
// follows the defaults.
FileForm found_form(const LineReader *r) {
    FileForm form = default_form();
    if (r->terminated) form.format = r->format;
    form.codetype = r->file->codetype;
    if (r->file->big_endian) form.flags |= FORM_BIG_ENDIAN;
    if (r->incomplete) form.flags |= FORM_NO_LAST_END;
    if (r->file->codetype == CODE_UNICODE) form.flags |= FORM_MARKED; // without a mark it falls back
    if (r->file->odd_byte) form.flags |= FORM_LOST_ODD_BYTE;
    if (r->after_eof) form.flags |= FORM_LOST_AFTER_EOF;
    if (r->file->other_spelling) form.flags |= FORM_LOST_SPELLING;
    form.lost_nuls = r->nuls;
    form.lone_cr = r->lone_cr;
    form.lone_lf = r->lone_lf;
    return form;
}

void show_summary(Window *window, const char16_t *path, const char16_t *note, const LineReader *r,
                  const FileForm &form) {
    GrowString extras = {};
    if (r->nuls) gs_format(&extras, u" (%ld null character%s)", r->nuls, r->nuls == 1 ? u"" : u"s");
    if (form.flags & FORM_LOST_ODD_BYTE) gs_format(&extras, u" (odd last byte not read)");
    if (r->incomplete) gs_format(&extras, u" (incomplete last line)");
    if (form.flags & FORM_LOST_AFTER_EOF) gs_format(&extras, u" (text after Ctrl-Z not read)");
    show_message(window, u"\"%s\" [%s,%s]%s %ld/%ld%s", path, current_codetype_name, current_format_name, note,
                 r->lines.count, r->chars, extras.length ? gs_text(&extras) : empty_text);
    gs_free(&extras);
}

} // namespace

int32_t format_find_single(int32_t c) {
    for (int32_t i = 0; i < FORMAT_COUNT; i++)
        if (text_formats[i].first_terminator == c && text_formats[i].second_terminator == -1) return i;
    return -1;
}

int32_t text_read_file(Window *window, const char16_t *path, Line **first, Line **last, const char16_t *note,
                       const char16_t *missing, bool detect) {
    LineReader r = {};
    r.area = alloc_wchars(AREA_START);
    if (!r.area) return -4;
    r.capacity = AREA_START;
    r.detect = detect;
    Buffer *buffer = window->buffer;
    r.file = text_open(path, u"r", default_form().codetype);
    if (!r.file) {
        free_mem(r.area);
        *first = *last = nullptr;
        if (detect) buffer_take_form(buffer, default_form());
        select_buffer_form(buffer);
        if (file_exists(path)) {
            show_error(window, u"Can't read \"%s\"", path);
            return -2;
        }
        show_message(window, u"\"%s\"%s [%s,%s]", path, missing, current_codetype_name, current_format_name);
        return -1;
    }
    go_by(&r, reading_format());
    codetype_select(r.file->codetype);
    show_message(window, u"\"%s\"[%s] %s", path, current_codetype_name, note);
    bool ok = read_lines(&r);
    FileForm form = found_form(&r);
    free_mem(r.area);
    text_close(r.file);
    if (detect) buffer_take_form(buffer, ok ? form : default_form());
    select_buffer_form(buffer);
    if (!ok) {
        free_lines(r.lines.first);
        *first = *last = nullptr;
        return -4;
    }
    show_summary(window, path, note, &r, form);
    *first = r.lines.first;
    *last = r.lines.last;
    return r.lines.count;
}
