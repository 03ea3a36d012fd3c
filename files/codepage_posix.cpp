// Code pages on POSIX: the Windows code-page numbers name iconv character
// sets.  UTF-8 is decoded by hand; the pages of the table keep ASCII as
// ASCII, so runs of ASCII bytes skip iconv altogether.
#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <string>

#include "console/locale.h"
#include "files/codepage.h"

namespace {

struct PageName {
    int32_t codepage;
    const char *charset;
};

// Every page here leaves bytes below 0x80 as ASCII and never uses one as the
// first byte of a longer character.
constexpr PageName PAGES[] = {
    {437, "CP437"},         {737, "CP737"},         {775, "CP775"},         {850, "CP850"},
    {852, "CP852"},         {855, "CP855"},         {857, "CP857"},         {858, "CP858"},
    {860, "CP860"},         {861, "CP861"},         {862, "CP862"},         {863, "CP863"},
    {864, "CP864"},         {865, "CP865"},         {866, "CP866"},         {869, "CP869"},
    {874, "CP874"},         {932, "CP932"},         {936, "CP936"},         {949, "CP949"},
    {950, "CP950"},         {1250, "CP1250"},       {1251, "CP1251"},       {1252, "CP1252"},
    {1253, "CP1253"},       {1254, "CP1254"},       {1255, "CP1255"},       {1256, "CP1256"},
    {1257, "CP1257"},       {1258, "CP1258"},       {20127, "ASCII"},       {20866, "KOI8-R"},
    {21866, "KOI8-U"},      {28591, "ISO-8859-1"},  {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"},  {28595, "ISO-8859-5"},  {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"},  {28599, "ISO-8859-9"},  {28600, "ISO-8859-10"}, {28601, "ISO-8859-11"},
    {28603, "ISO-8859-13"}, {28604, "ISO-8859-14"}, {28605, "ISO-8859-15"}, {28606, "ISO-8859-16"},
};

constexpr int32_t UTF8_PAGE = 65001;
const char *const UTF16_NATIVE = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
const iconv_t NO_ICONV = reinterpret_cast<iconv_t>(-1);

// The converters of the last code page asked for; files are read and written
// one at a time, so one page at a time is enough.
struct Converter {
    int32_t codepage = -1;
    int32_t page = -1; // code page 0 resolved, or 0 for a character set of no number
    bool utf8 = false;
    bool ascii = false; // ASCII runs need no conversion
    iconv_t decoder = NO_ICONV;
    iconv_t encoder = NO_ICONV;
};

Converter cache;

const PageName *table_entry(int32_t codepage) {
    for (const PageName &page : PAGES)
        if (page.codepage == codepage) return &page;
    return nullptr;
}

void close_converters() {
    if (cache.decoder != NO_ICONV) iconv_close(cache.decoder);
    if (cache.encoder != NO_ICONV) iconv_close(cache.encoder);
    cache.decoder = cache.encoder = NO_ICONV;
}

Converter *converter_for(int32_t codepage) {
    if (cache.codepage == codepage) return &cache;
    close_converters();
    cache.codepage = codepage;
    int32_t page = codepage;
    std::string charset;
    if (page == 0) {
        const char *name = nl_langinfo(CODESET);
        page = locale_is_utf8() ? UTF8_PAGE : codepage_of_charset(name ? name : "");
        if (page == 0 && name) charset = name;
    }
    cache.page = page;
    cache.utf8 = page == UTF8_PAGE;
    const PageName *entry = table_entry(page);
    cache.ascii = entry != nullptr;
    if (cache.utf8) return &cache;
    if (charset.empty()) charset = entry ? entry->charset : charset_of_codepage(page);
    cache.decoder = iconv_open(UTF16_NATIVE, charset.c_str());
    cache.encoder = iconv_open(charset.c_str(), UTF16_NATIVE);
    return &cache;
}

// End of the run of bytes handed to iconv: the first byte below 0x80 that
// follows another such byte is always a character of its own, since no page
// of the table starts a longer character below 0x80.
size_t byte_run_end(const Converter *cv, const unsigned char *bytes, size_t pos, size_t count) {
    if (!cv->ascii) return count;
    size_t end = pos + 1;
    while (end < count && !(bytes[end] < 0x80 && bytes[end - 1] < 0x80)) end++;
    return end;
}

enum DecodeStep { DECODE_DONE, DECODE_INVALID, DECODE_WAITS, DECODE_NO_ROOM };

// The character at the front of the bytes, converted alone: the shortest
// run of bytes the converter takes whole and gives units for.
DecodeStep decode_one(Converter *cv, const unsigned char *bytes, size_t count, char16_t *out, size_t room, size_t *read,
                      size_t *written) {
    constexpr size_t LONGEST = 4;
    bool waits = false;
    for (size_t length = 1; length <= LONGEST && length <= count; length++) {
        iconv(cv->decoder, nullptr, nullptr, nullptr, nullptr);
        char16_t units[4];
        char *in = reinterpret_cast<char *>(const_cast<unsigned char *>(bytes));
        char *o = reinterpret_cast<char *>(units);
        size_t in_left = length, o_left = sizeof units;
        size_t r = iconv(cv->decoder, &in, &in_left, &o, &o_left);
        int error = errno;
        if (r == static_cast<size_t>(-1) && error == EINVAL) {
            if (length == count && count < LONGEST) waits = true; // the character may go on after these bytes
            continue;
        }
        if (r == static_cast<size_t>(-1)) break;
        iconv(cv->decoder, nullptr, nullptr, &o, &o_left); // a character held back to combine
        size_t made = (sizeof units - o_left) / sizeof(char16_t);
        if (in_left != 0 || made == 0) break;
        if (made > room) return DECODE_NO_ROOM;
        std::memcpy(out, units, made * sizeof(char16_t));
        *read = length, *written = made;
        return DECODE_DONE;
    }
    iconv(cv->decoder, nullptr, nullptr, nullptr, nullptr);
    return waits ? DECODE_WAITS : DECODE_INVALID;
}

// After an error the place iconv stopped at is not always where the bad
// bytes begin: glibc's CP949 takes A2 E8 whole, gives nothing and reports
// the error after it.  The run is converted again from its start a
// character at a time, up to that place, and a byte that begins no
// character becomes an escape, so that every byte read is in the text.
// False when the block ends first.
bool decode_singly(Converter *cv, const unsigned char *bytes, size_t stop, size_t end, bool complete, char16_t *out,
                   size_t room, size_t *pos, size_t *w) {
    do {
        if (*w >= room) return false;
        size_t read = 0, written = 0;
        DecodeStep step = decode_one(cv, bytes + *pos, end - *pos, out + *w, room - *w, &read, &written);
        if (step == DECODE_NO_ROOM || (step == DECODE_WAITS && !complete)) return false;
        if (step == DECODE_DONE) {
            *pos += read, *w += written;
        } else {
            out[(*w)++] = escape_byte(bytes[(*pos)++]);
        }
    } while (*pos < stop && *pos < end);
    return true;
}

CodecResult iconv_decode(Converter *cv, const unsigned char *bytes, size_t count, bool last, char16_t *out,
                         size_t room) {
    size_t pos = 0, w = 0;
    while (pos < count && w < room) {
        if (cv->ascii && bytes[pos] < 0x80) {
            out[w++] = bytes[pos++];
            continue;
        }
        size_t end = byte_run_end(cv, bytes, pos, count), start = pos, start_w = w;
        char *in = reinterpret_cast<char *>(const_cast<unsigned char *>(bytes + pos));
        size_t in_left = end - pos;
        char *o = reinterpret_cast<char *>(out + w);
        size_t o_left = (room - w) * sizeof(char16_t);
        size_t r = iconv(cv->decoder, &in, &in_left, &o, &o_left);
        int error = errno;
        pos = end - in_left;
        w = room - o_left / sizeof(char16_t);
        if (r != static_cast<size_t>(-1)) continue;
        if (error == E2BIG) break;
        if (error == EINVAL && end == count && !last) break; // the rest comes with the next block
        size_t stop = pos;
        pos = start, w = start_w;
        if (!decode_singly(cv, bytes, stop, end, last || end < count, out, room, &pos, &w)) break;
    }
    return {pos, w, true};
}

// End of the run of units handed to iconv: up to an escaped byte, and up to
// ASCII where ASCII needs no conversion.
size_t unit_run_end(const Converter *cv, const char16_t *text, size_t pos, size_t count) {
    size_t end = pos;
    while (end < count && !is_byte_escape(text[end]) && !(cv->ascii && text[end] < 0x80)) end++;
    return end;
}

void finish_shift_state(Converter *cv, unsigned char *out, size_t room, size_t *w) {
    char *o = reinterpret_cast<char *>(out + *w);
    size_t o_left = room - *w;
    iconv(cv->encoder, nullptr, nullptr, &o, &o_left);
    *w = room - o_left;
}

CodecResult iconv_encode(Converter *cv, const char16_t *text, size_t count, bool last, unsigned char *out,
                         size_t room) {
    size_t pos = 0, w = 0;
    bool exact = true;
    while (pos < count && w < room) {
        char16_t c = text[pos];
        if (is_byte_escape(c) || (cv->ascii && c < 0x80)) {
            out[w++] = static_cast<unsigned char>(is_byte_escape(c) ? c - BYTE_ESCAPE_BASE : c);
            pos++;
            continue;
        }
        size_t end = unit_run_end(cv, text, pos, count);
        bool waits = end == count && !last && is_high_surrogate(text[end - 1]);
        if (waits && --end == pos) break;
        char *in = reinterpret_cast<char *>(const_cast<char16_t *>(text + pos));
        size_t in_left = (end - pos) * sizeof(char16_t);
        char *o = reinterpret_cast<char *>(out + w);
        size_t o_left = room - w - 8; // room for the shift sequence at the end of the run
        if (room - w <= 8) break;
        size_t r = iconv(cv->encoder, &in, &in_left, &o, &o_left);
        int error = errno;
        pos = end - in_left / sizeof(char16_t);
        w = room - 8 - o_left;
        if (r == static_cast<size_t>(-1) && error == E2BIG) {
            finish_shift_state(cv, out, room, &w);
            break;
        }
        if (r == static_cast<size_t>(-1)) {
            // Not in the page (or a lone surrogate): the one character is lost.
            bool pair = pos + 1 < end && is_high_surrogate(text[pos]) && is_low_surrogate(text[pos + 1]);
            pos += pair ? 2 : 1;
            out[w++] = '?';
            exact = false;
        }
        finish_shift_state(cv, out, room, &w);
    }
    return {pos, w, exact};
}

} // namespace

bool codepage_spells_twice(int32_t codepage) {
    Converter *cv = converter_for(codepage);
    return cv->decoder != NO_ICONV && cv->encoder != NO_ICONV && page_spells_twice(static_cast<uint32_t>(cv->page));
}

bool codepage_usable(int32_t codepage) {
    Converter *cv = converter_for(codepage);
    return cv->utf8 || (cv->decoder != NO_ICONV && cv->encoder != NO_ICONV);
}

// Without a converter bytes are escapes, which leave ASCII alone too.
bool codepage_keeps_ascii(int32_t codepage) {
    Converter *cv = converter_for(codepage);
    return cv->utf8 || cv->ascii || (cv->decoder == NO_ICONV && cv->encoder == NO_ICONV);
}

CodecResult codepage_decode(int32_t codepage, const unsigned char *bytes, size_t count, bool last, char16_t *out,
                            size_t room) {
    Converter *cv = converter_for(codepage);
    if (cv->utf8) return utf8_decode(bytes, count, last, out, room);
    if (cv->decoder == NO_ICONV) {
        // No converter: every byte stays itself rather than being lost.
        size_t n = count < room ? count : room;
        for (size_t i = 0; i < n; i++) out[i] = escape_byte(bytes[i]);
        return {n, n, true};
    }
    return iconv_decode(cv, bytes, count, last, out, room);
}

CodecResult codepage_encode(int32_t codepage, const char16_t *text, size_t count, bool last, unsigned char *out,
                            size_t room) {
    Converter *cv = converter_for(codepage);
    if (cv->utf8 || cv->encoder == NO_ICONV) return utf8_encode(text, count, last, out, room);
    return iconv_encode(cv, text, count, last, out, room);
}
