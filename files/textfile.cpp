// The byte-to-character layer of text files.  Bytes move between the stream
// and the handle's 64 KiB block a whole block at a time and are converted a
// block at a time; text_getc and text_putc only step through the units.
#include <cstring>

#include "files/codepage.h"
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

int32_t codepage() { return param_value(P_CODEPAGE); }

// Converts the bytes at the block's front; answers how many were used.
size_t decode_block(TextFile *f, size_t count, bool last) {
    switch (f->codetype) {
    case CODE_UNICODE: {
        size_t n = count / 2;
        for (size_t i = 0; i < n; i++)
            f->units[i] = static_cast<char16_t>(f->bytes[2 * i] | (f->bytes[2 * i + 1] << 8));
        f->unit_count = n;
        return last ? count : 2 * n; // a lone last byte is no character
    }
    case CODE_BINARY:
        for (size_t i = 0; i < count; i++) f->units[i] = f->bytes[i];
        f->unit_count = count;
        return count;
    case CODE_MULTIBYTE: {
        CodecResult r = codepage_decode(codepage(), f->bytes, count, last, f->units, TEXT_BLOCK);
        f->unit_count = r.written;
        return r.read;
    }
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

// Converts the gathered units and writes their bytes.  Without last, a high
// surrogate at the end stays gathered until its partner comes.
bool flush_units(TextFile *f, bool last) {
    size_t done = 0;
    while (done < f->unit_count) {
        size_t left = f->unit_count - done, read = 0, written = 0;
        const char16_t *u = f->units + done;
        if (f->codetype == CODE_UNICODE) {
            read = left < TEXT_BLOCK / 2 ? left : TEXT_BLOCK / 2;
            for (size_t i = 0; i < read; i++) {
                f->bytes[2 * i] = static_cast<unsigned char>(u[i] & 0xFF);
                f->bytes[2 * i + 1] = static_cast<unsigned char>(u[i] >> 8);
            }
            written = 2 * read;
        } else if (f->codetype == CODE_BINARY) {
            read = written = left < TEXT_BLOCK ? left : TEXT_BLOCK;
            for (size_t i = 0; i < read; i++) f->bytes[i] = static_cast<unsigned char>(u[i] & 0xFF);
        } else {
            // Writers check that the text converts before they open the file.
            CodecResult r = codepage_encode(codepage(), u, left, last, f->bytes, TEXT_BLOCK);
            read = r.read, written = r.written;
        }
        if (written > 0 && std::fwrite(f->bytes, 1, written, f->stream) != written) f->failed = true;
        done += read;
        if (read == 0) break;
    }
    std::memmove(f->units, f->units + done, (f->unit_count - done) * sizeof(char16_t));
    f->unit_count -= done;
    return !f->failed;
}

// The first block of a file opened for reading, and its byte-order mark.
void start_reading(TextFile *f, int32_t codetype) {
    size_t got = std::fread(f->bytes, 1, TEXT_BLOCK, f->stream);
    if (got < TEXT_BLOCK) f->at_end = true;
    bool mark = got >= 2 && f->bytes[0] == 0xFF && f->bytes[1] == 0xFE;
    if (mark) {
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
    if (append && std::fseek(f->stream, 0, SEEK_END) != 0) return false;
    if (f->codetype != CODE_UNICODE || (append && std::ftell(f->stream) > 0)) return true;
    static const unsigned char mark[2] = {0xFF, 0xFE};
    return std::fwrite(mark, 2, 1, f->stream) == 1;
}

} // namespace

TextFile *text_open(const char16_t *path, const char16_t *mode, int32_t codetype) {
    char cmode[4];
    bool reading_only = false, append = false;
    if (!stream_mode(mode, cmode, &reading_only, &append)) return nullptr;
    FILE *stream = file_open(path, cmode);
    if (!stream) return nullptr;
    std::setvbuf(stream, nullptr, _IONBF, 0); // the handle's block is the buffer
    TextFile *f = static_cast<TextFile *>(alloc_mem(sizeof(TextFile)));
    if (!f) {
        std::fclose(stream);
        return nullptr;
    }
    f->stream = stream;
    f->codetype = codetype;
    f->pushed = -1;
    f->pending = 0;
    f->writing = !reading_only;
    f->at_end = f->failed = false;
    f->unit_pos = f->unit_count = 0;
    if (reading_only) {
        start_reading(f, codetype);
    } else if (!start_writing(f, append)) {
        std::fclose(stream);
        free_mem(f);
        return nullptr;
    }
    return f;
}

int text_close(TextFile *f) {
    bool ok = true;
    if (f->writing) ok = flush_units(f, true);
    if (std::fclose(f->stream) != 0) ok = false;
    free_mem(f);
    return ok ? 0 : -1;
}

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

int32_t text_putc(int32_t c, TextFile *f) {
    if (!f->writing || f->failed) return -1;
    if (f->codetype < CODE_MULTIBYTE || f->codetype > CODE_BINARY) return c;
    if (f->unit_count == TEXT_BLOCK && !flush_units(f, false)) return -1;
    f->units[f->unit_count++] = static_cast<char16_t>(c);
    return c;
}

int32_t text_puts(const char16_t *s, TextFile *f) {
    if (!f->writing || f->failed) return -1;
    size_t length = wstr_len(s), done = 0;
    if (f->codetype < CODE_MULTIBYTE || f->codetype > CODE_BINARY) return static_cast<int32_t>(length);
    while (done < length) {
        if (f->unit_count == TEXT_BLOCK && !flush_units(f, false)) return -1;
        size_t room = TEXT_BLOCK - f->unit_count, n = length - done < room ? length - done : room;
        std::memcpy(f->units + f->unit_count, s + done, n * sizeof(char16_t));
        f->unit_count += n;
        done += n;
    }
    return static_cast<int32_t>(length);
}
