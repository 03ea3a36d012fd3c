// The writing side of text files: characters to bytes under the code type.
// Whole texts are encoded straight into the handle's block, which goes to
// the stream each time it fills; text_putc and text_puts gather units first,
// so that a surrogate pair given in two calls is still one character.
#include <bit>
#include <cstring>

#include "files/codepage.h"
#include "files/fileerror.h"
#include "files/format.h"
#include "files/textfile.h"
#include "text/model.h"

namespace {

// The least room the code page's encoder always makes progress in.
constexpr size_t ENCODE_ROOM = 16;

// The disk takes a file that will be synced in steps of this size while
// the rest is still being encoded.
constexpr size_t WRITEBACK_STEP = 4 << 20;

bool write_held(TextFile *f) {
    if (f->bytes_held > 0 && std::fwrite(f->bytes, 1, f->bytes_held, f->stream) != f->bytes_held) {
        file_error_note();
        f->failed = true;
    }
    f->unstarted += f->bytes_held;
    f->bytes_held = 0;
    if (f->to_disk && f->unstarted >= WRITEBACK_STEP && !f->failed) {
        file_start_writeback(f->stream);
        f->unstarted = 0;
    }
    return !f->failed;
}

// Encodes from the text into the free end of the block: how many units it
// took (at least one whenever the room is ENCODE_ROOM or more).
size_t encode_some(TextFile *f, const char16_t *u, size_t left, bool last, bool *exact) {
    unsigned char *out = f->bytes + f->bytes_held;
    size_t room = TEXT_BLOCK - f->bytes_held, read = 0;
    if (f->codetype == CODE_UNICODE) {
        read = left < room / 2 ? left : room / 2;
        bool native = f->big_endian == (std::endian::native == std::endian::big);
        if (native) {
            std::memcpy(out, u, 2 * read); // the file's order already
        } else {
            size_t high = f->big_endian ? 0 : 1;
            for (size_t i = 0; i < read; i++) {
                out[2 * i + (1 - high)] = static_cast<unsigned char>(u[i] & 0xFF);
                out[2 * i + high] = static_cast<unsigned char>(u[i] >> 8);
            }
        }
        f->bytes_held += 2 * read;
    } else if (f->codetype == CODE_BINARY) {
        read = left < room ? left : room;
        for (size_t i = 0; i < read; i++) out[i] = static_cast<unsigned char>(u[i] & 0xFF);
        f->bytes_held += read;
    } else {
        int32_t page = f->codepage;
        if (f->keeps_ascii) {
            read = ascii_narrow(u, left < room ? left : room, out);
            f->bytes_held += read;
            if (read > 0) return read;
            // Up to the next ASCII character, where no pair or sequence goes
            // on; a stretch cut by the room may end inside a pair.
            size_t stretch = 0;
            while (stretch < left && stretch < room && u[stretch] >= 0x80) stretch++;
            last = stretch == left ? last : u[stretch] < 0x80;
            left = stretch;
        }
        CodecResult r = codepage_encode(page, u, left, last, out, room);
        if (!r.exact) *exact = false;
        f->bytes_held += r.written;
        read = r.read;
    }
    return read;
}

// Converts the gathered units and writes their bytes.  Without last, a high
// surrogate at the end stays gathered until its partner comes.
bool flush_units(TextFile *f, bool last) {
    bool exact = true; // writers check that the text converts before they open the file
    size_t done = 0;
    while (done < f->unit_count && !f->failed) {
        if (TEXT_BLOCK - f->bytes_held < ENCODE_ROOM && !write_held(f)) break;
        size_t read = encode_some(f, f->units + done, f->unit_count - done, last, &exact);
        if (read == 0 && f->bytes_held == 0) break; // waits for its partner
        if (read == 0 && !write_held(f)) break;
        done += read;
    }
    write_held(f);
    std::memmove(f->units, f->units + done, (f->unit_count - done) * sizeof(char16_t));
    f->unit_count -= done;
    return !f->failed;
}

bool writable_type(const TextFile *f) { return f->codetype >= CODE_MULTIBYTE && f->codetype <= CODE_BINARY; }

// Stores the unit's low byte, then tells whether the unit was ASCII other
// than NUL; a byte stored past the end does no harm.
bool narrow_unit(const char16_t *text, unsigned char *out, size_t i) {
    char16_t c = text[i];
    out[i] = static_cast<unsigned char>(c);
    return static_cast<char16_t>(c - 1) < 0x7F;
}

// Up to the text's end or its first unit that is not ASCII, whichever
// comes first, in at most room bytes: one pass measures and copies.
size_t narrow_to_end(const char16_t *text, unsigned char *out, size_t room) {
    size_t i = 0;
    for (; i + 4 <= room; i += 4) {
        if (!narrow_unit(text, out, i)) return i;
        if (!narrow_unit(text, out, i + 1)) return i + 1;
        if (!narrow_unit(text, out, i + 2)) return i + 2;
        if (!narrow_unit(text, out, i + 3)) return i + 3;
    }
    while (i < room && narrow_unit(text, out, i)) i++;
    return i;
}

// The bytes after a line: at most SHORT_ENCODING, so never more than the
// room every write leaves.
void put_end(TextFile *f, const unsigned char *end, size_t count) {
    for (size_t i = 0; i < count; i++) f->bytes[f->bytes_held + i] = end[i];
    f->bytes_held += count;
}

} // namespace

bool text_write_text(TextFile *f, const char16_t *text, size_t length, bool *exact) {
    if (!f->writing || f->failed) return false;
    if (!writable_type(f)) return true;
    if (f->unit_count > 0 && !flush_units(f, true)) return false;
    size_t done = 0;
    while (done < length) {
        if (TEXT_BLOCK - f->bytes_held < ENCODE_ROOM && !write_held(f)) return false;
        size_t read = encode_some(f, text + done, length - done, true, exact);
        if (read == 0 && f->bytes_held == 0) f->failed = true; // the code page makes no progress
        if (read == 0 && !write_held(f)) return false;
        done += read;
    }
    return true;
}

bool text_write_line(TextFile *f, const char16_t *text, const unsigned char *end, size_t end_count, size_t *length,
                     bool *exact) {
    size_t done = 0;
    if (f->writing && !f->failed && f->unit_count == 0 && f->codetype == CODE_MULTIBYTE && f->keeps_ascii) {
        for (;;) {
            if (TEXT_BLOCK - f->bytes_held < ENCODE_ROOM && !write_held(f)) return false;
            size_t n = narrow_to_end(text + done, f->bytes + f->bytes_held, TEXT_BLOCK - f->bytes_held);
            f->bytes_held += n;
            done += n;
            if (text[done] >= 0x80) break;
            if (text[done] == 0 && TEXT_BLOCK - f->bytes_held >= ENCODE_ROOM) {
                *length = done;
                put_end(f, end, end_count);
                return true;
            }
        }
    }
    size_t rest = wstr_len(text + done);
    *length = done + rest;
    if (!text_write_text(f, text + done, rest, exact)) return false;
    if (TEXT_BLOCK - f->bytes_held < ENCODE_ROOM && !write_held(f)) return false;
    put_end(f, end, end_count);
    return true;
}

size_t text_encode_short(TextFile *f, const char16_t *text, size_t length, unsigned char *out) {
    size_t n = 0;
    switch (f->codetype) {
    case CODE_MULTIBYTE: return codepage_encode(f->codepage, text, length, true, out, SHORT_ENCODING).written;
    case CODE_UNICODE:
        for (size_t i = 0; i < length && n + 2 <= SHORT_ENCODING; i++, n += 2) {
            size_t high = f->big_endian ? 0 : 1;
            out[n + (1 - high)] = static_cast<unsigned char>(text[i] & 0xFF);
            out[n + high] = static_cast<unsigned char>(text[i] >> 8);
        }
        return n;
    case CODE_BINARY:
        for (; n < length && n < SHORT_ENCODING; n++) out[n] = static_cast<unsigned char>(text[n] & 0xFF);
        return n;
    default: return 0;
    }
}

bool text_flush(TextFile *f) {
    if (!f->writing) return true;
    if (!write_held(f) || !flush_units(f, true)) return false;
    if (std::fflush(f->stream) == 0) return true;
    file_error_note();
    return false;
}

int32_t text_putc(int32_t c, TextFile *f) {
    if (!f->writing || f->failed) return -1;
    if (!writable_type(f)) return c;
    if (f->unit_count == TEXT_BLOCK && !flush_units(f, false)) return -1;
    f->units[f->unit_count++] = static_cast<char16_t>(c);
    return c;
}

int32_t text_puts(const char16_t *s, TextFile *f) {
    if (!f->writing || f->failed) return -1;
    size_t length = wstr_len(s), done = 0;
    if (!writable_type(f)) return static_cast<int32_t>(length);
    while (done < length) {
        if (f->unit_count == TEXT_BLOCK && !flush_units(f, false)) return -1;
        size_t room = TEXT_BLOCK - f->unit_count, n = length - done < room ? length - done : room;
        std::memcpy(f->units + f->unit_count, s + done, n * sizeof(char16_t));
        f->unit_count += n;
        done += n;
    }
    return static_cast<int32_t>(length);
}
