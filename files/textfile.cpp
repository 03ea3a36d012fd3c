// The byte-to-character layer of text files, and the reading side of it.
// Bytes move between the stream and the handle's 64 KiB block a whole block
// at a time and are converted a block at a time; text_getc only steps
// through the units, and the line reader takes them a block at a time.
#include <cstring>

#include "files/codepage.h"
#include "files/fileerror.h"
#include "files/format.h"
#include "files/textfile.h"
#include "params/params.h"
#include "text/model.h"

namespace {

// The C library's mode for the letters r, w and a; false for any other.
bool stream_mode(const char16_t *mode, char *out, bool *reading_only, bool *append) {
    bool read = false, write = false, add = false;
    if (!mode || !*mode) return false;
    for (const char16_t *p = mode; *p; p++) {
        if (*p == u'r')
            read = true;
        else if (*p == u'w')
            write = true;
        else if (*p == u'a')
            add = true;
        else
            return false;
    }
    std::strcpy(out, add ? (read ? "a+b" : "ab") : write ? (read ? "w+b" : "wb") : "rb");
    *reading_only = !write && !add;
    *append = add;
    return true;
}

// A byte below 0x80 that follows another such byte begins a character of
// its own in every page that keeps ASCII: the one before it ended one.
size_t ascii_pair_after(const unsigned char *bytes, size_t pos, size_t count) {
    size_t i = pos + 1;
    while (i < count && !(bytes[i] < 0x80 && bytes[i - 1] < 0x80)) i++;
    return i;
}

// Runs of ASCII are copied; only what lies between them goes through the
// code page, cut where a character surely begins.
size_t decode_multibyte(TextFile *f, size_t count, bool last) {
    int32_t page = f->codepage;
    bool ascii = f->keeps_ascii;
    size_t pos = 0, w = 0;
    while (pos < count && w < TEXT_BLOCK) {
        if (ascii) {
            size_t room = TEXT_BLOCK - w,
                   n = ascii_widen(f->bytes + pos, count - pos < room ? count - pos : room, f->units + w);
            pos += n, w += n;
            if (pos == count || w == TEXT_BLOCK) break;
        }
        size_t end = ascii ? ascii_pair_after(f->bytes, pos, count) : count;
        CodecResult r =
            codepage_decode(page, f->bytes + pos, end - pos, last || end < count, f->units + w, TEXT_BLOCK - w);
        if (f->spelled_twice && !f->other_spelling &&
            !codepage_spelled_alike(page, f->bytes + pos, r.read, f->units + w, r.written))
            f->other_spelling = true;
        pos += r.read, w += r.written;
        if (pos < end) break; // a character the next block completes, or no room left
    }
    f->unit_count = w;
    return pos;
}

// Converts the bytes at the block's front; answers how many were used.
size_t decode_block(TextFile *f, size_t count, bool last) {
    switch (f->codetype) {
    case CODE_UNICODE: {
        size_t n = count / 2, high = f->big_endian ? 0 : 1;
        for (size_t i = 0; i < n; i++)
            f->units[i] = static_cast<char16_t>(f->bytes[2 * i + (1 - high)] | (f->bytes[2 * i + high] << 8));
        f->unit_count = n;
        if (last && count % 2) f->odd_byte = true; // a lone last byte is no character
        return last ? count : 2 * n;
    }
    case CODE_BINARY:
        for (size_t i = 0; i < count; i++) f->units[i] = f->bytes[i];
        f->unit_count = count;
        return count;
    case CODE_MULTIBYTE: return decode_multibyte(f, count, last);
    default: f->unit_count = 0; return count;
    }
}

// Reads and converts the next block; false at the end of the file.
bool refill(TextFile *f) {
    for (;;) {
        size_t count = static_cast<size_t>(f->pending);
        size_t want = TEXT_BLOCK - count;
        if (!f->at_end && want > 0) {
            size_t got = std::fread(f->bytes + count, 1, want, f->stream);
            if (got < want) f->at_end = true;
            count += got;
        }
        if (count == 0 && f->at_end) return false;
        size_t used = decode_block(f, count, f->at_end);
        std::memmove(f->bytes, f->bytes + used, count - used);
        f->pending = static_cast<int32_t>(count - used);
        f->unit_pos = 0;
        if (f->unit_count > 0) return true;
        if (f->at_end && used == 0) return false;
    }
}

// The first block of a file opened for reading, and its byte-order mark.
void start_reading(TextFile *f, int32_t codetype) {
    size_t got = std::fread(f->bytes, 1, TEXT_BLOCK, f->stream);
    if (got < TEXT_BLOCK) f->at_end = true;
    bool little = got >= 2 && f->bytes[0] == 0xFF && f->bytes[1] == 0xFE;
    bool big = got >= 2 && f->bytes[0] == 0xFE && f->bytes[1] == 0xFF;
    f->big_endian = big;
    if (little || big) {
        std::memmove(f->bytes, f->bytes + 2, got - 2);
        got -= 2;
        codetype = CODE_UNICODE;
    } else if (codetype == CODE_UNICODE) {
        codetype = CODE_MULTIBYTE;
    }
    f->codetype = codetype;
    f->pending = static_cast<int32_t>(got);
}

bool start_writing(TextFile *f, bool append) {
    static const unsigned char little[2] = {0xFF, 0xFE}, big[2] = {0xFE, 0xFF};
    bool ok = !append || std::fseek(f->stream, 0, SEEK_END) == 0;
    if (ok && f->codetype == CODE_UNICODE && !(append && std::ftell(f->stream) > 0))
        ok = std::fwrite(f->big_endian ? big : little, 2, 1, f->stream) == 1;
    if (!ok) file_error_note();
    return ok;
}

TextFile *new_handle(FILE *stream, int32_t codetype, bool big_endian, bool writing) {
    std::setvbuf(stream, nullptr, _IONBF, 0); // the handle's block is the buffer
    TextFile *f = static_cast<TextFile *>(alloc_mem(sizeof(TextFile)));
    if (!f) {
        std::fclose(stream);
        return nullptr;
    }
    f->stream = stream;
    f->codetype = codetype;
    f->codepage = param_value(P_CODEPAGE);
    f->keeps_ascii = codepage_keeps_ascii(f->codepage);
    f->pushed = -1;
    f->pending = 0;
    f->writing = writing;
    f->at_end = f->failed = false;
    f->bytes_held = f->unstarted = f->unit_pos = f->unit_count = 0;
    f->to_disk = false;
    f->big_endian = big_endian && codetype == CODE_UNICODE;
    f->odd_byte = false;
    // Only a reader pays for the look at how characters are spelled, and
    // only in the pages that spell some twice.
    f->spelled_twice = !writing && codepage_spells_twice(f->codepage);
    f->other_spelling = false;
    return f;
}

} // namespace

TextFile *text_open(const char16_t *path, const char16_t *mode, int32_t codetype, bool big_endian) {
    char cmode[4];
    bool reading_only = false, append = false;
    if (!stream_mode(mode, cmode, &reading_only, &append)) return nullptr;
    FILE *stream = file_open(path, cmode);
    if (!stream) return nullptr;
    TextFile *f = new_handle(stream, codetype, big_endian, !reading_only);
    if (!f) return nullptr;
    if (reading_only) {
        start_reading(f, codetype);
    } else if (!start_writing(f, append)) {
        std::fclose(stream);
        free_mem(f);
        return nullptr;
    }
    return f;
}

TextFile *text_attach(FILE *stream, int32_t codetype, bool big_endian) {
    TextFile *f = new_handle(stream, codetype, big_endian, true);
    if (f && !start_writing(f, false)) {
        std::fclose(stream);
        free_mem(f);
        return nullptr;
    }
    return f;
}

TextFile *text_attach_reading(FILE *stream, int32_t codetype) {
    TextFile *f = new_handle(stream, codetype, false, false);
    if (f) start_reading(f, codetype);
    return f;
}

int text_close(TextFile *f) {
    bool ok = !f->writing || text_flush(f);
    if (std::fclose(f->stream) != 0) {
        file_error_note();
        ok = false;
    }
    free_mem(f);
    return ok ? 0 : -1;
}

bool text_next_block(TextFile *f) { return !f->writing && refill(f); }

int32_t text_getc(TextFile *f) {
    if (f->pushed >= 0) {
        int32_t c = f->pushed;
        f->pushed = -1;
        return c;
    }
    if (f->writing) return -1;
    if (f->unit_pos == f->unit_count && !refill(f)) return -1;
    return f->units[f->unit_pos++];
}

void text_ungetc(int32_t c, TextFile *f) { f->pushed = c; }

char16_t *text_gets(char16_t *buffer, int32_t n, TextFile *f) {
    if (n <= 0) return nullptr;
    int32_t i = 0;
    while (i < n - 1) {
        int32_t c = text_getc(f);
        if (c < 0) break;
        buffer[i++] = static_cast<char16_t>(c);
        if (c == 10) break;
    }
    buffer[i] = 0;
    return i > 0 ? buffer + i : nullptr;
}
