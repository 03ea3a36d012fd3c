// UTF-8 without loss: a byte that does not begin a valid character in its
// shortest form reads as an escape and writes back as itself.  ASCII runs,
// the usual content of source files, take the short loop.
#include "text/utf8.h"

namespace {

// Writes the shortest form of code at out and answers its length. Room is not checked here, so the
// caller must have four bytes free. U+20AC takes the three-byte branch and gives E2 82 AC.
size_t put_utf8(char32_t code, unsigned char *out) {
    if (code < 0x80) {
        out[0] = static_cast<unsigned char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (code >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (code >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | (code >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    return 4;
}

} // namespace

size_t utf8_sequence(const unsigned char *p, size_t left, char32_t *code) {
    unsigned char b = p[0];
    size_t need;
    char32_t value;
    unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte
    if (b < 0x80) {
        *code = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        // Leads C0 and C1 fall through to the refusal below, since they could only spell values
        // under 0x80.
        need = 2, value = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 3, value = b & 0x0F;
        // A smaller second byte would spell a value below 0x800, which two bytes already hold.
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F; // no encoded surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 4, value = b & 0x07;
        if (b == 0xF0) low = 0x90;
        // A larger second byte would pass U+10FFFF.
        if (b == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    for (size_t i = 1; i < need; i++) {
        // Bytes are checked in order, so a wrong byte ahead of the cut answers 0: E2 82 at the end
        // is cut short, but E2 28 is invalid.
        if (i >= left) return UTF8_CUT_SHORT;
        unsigned char c = p[i];
        if (i == 1 ? (c < low || c > high) : (c & 0xC0) != 0x80) return 0;
        value = (value << 6) | (c & 0x3F);
    }
    *code = value;
    return need;
}

CodecResult utf8_decode(const unsigned char *bytes, size_t count, bool last, char16_t *out, size_t room) {
    size_t pos = 0, w = 0;
    while (pos < count && w < room) {
        if (bytes[pos] < 0x80) {
            out[w++] = bytes[pos++];
            continue;
        }
        char32_t code = 0;
        size_t n = utf8_sequence(bytes + pos, count - pos, &code);
        // pos still stands on the lead byte, so the caller can offer the whole character again
        // with the next block.
        if (n == UTF8_CUT_SHORT && !last) break;
        if (n == 0 || n == UTF8_CUT_SHORT) {
            // Only one byte is consumed and decoding resumes at the next, so E2 41 gives DCE2 and
            // then a plain 'A'.
            out[w++] = escape_byte(bytes[pos++]);
        } else if (code < 0x10000) {
            out[w++] = static_cast<char16_t>(code);
            pos += n;
        } else {
            // Both halves are written or neither, so a pair is not split between two output
            // blocks.
            if (room - w < 2) break;
            // U+1F600 leaves F600, whose upper bits give D83D and whose low ten bits give DE00.
            code -= 0x10000;
            out[w++] = static_cast<char16_t>(0xD800 + (code >> 10));
            out[w++] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
            pos += n;
        }
    }
    return {pos, w, true};
}

CodecResult utf8_encode(const char16_t *text, size_t count, bool last, unsigned char *out, size_t room) {
    size_t pos = 0, w = 0;
    bool exact = true;
    while (pos < count) {
        char16_t c = text[pos];
        if (c < 0x80) {
            if (w >= room) break;
            out[w++] = static_cast<unsigned char>(c);
            pos++;
            continue;
        }
        // Four bytes cover the longest form, so the branches below write without checking; the
        // loop may therefore stop with up to three bytes unused.
        if (room - w < 4) break;
        // This test must precede the surrogate tests: escapes lie within the low surrogate range
        // and would otherwise become '?'. The low half of a pair does not arrive here, because the
        // pair branch consumes both units.
        if (is_byte_escape(c)) {
            out[w++] = static_cast<unsigned char>(c - BYTE_ESCAPE_BASE);
            pos++;
        } else if (is_high_surrogate(c) && pos + 1 < count && is_low_surrogate(text[pos + 1])) {
            char32_t code = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[pos + 1] - 0xDC00);
            w += put_utf8(code, out + w);
            pos += 2;
        } else if (is_high_surrogate(c) && pos + 1 == count && !last) {
            break; // its partner comes with the next block
        } else if (is_high_surrogate(c) || is_low_surrogate(c)) {
            out[w++] = '?'; // a lone surrogate has no UTF-8 form
            exact = false;
            pos++;
        } else {
            w += put_utf8(c, out + w);
            pos++;
        }
    }
    return {pos, w, exact};
}
