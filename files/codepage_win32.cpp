// Code pages on Windows: the system's conversions, asked to report invalid
// input (MB_ERR_INVALID_CHARS) and characters they would have to replace
// (WC_NO_BEST_FIT_CHARS with the default-character flag) instead of
// substituting quietly.  UTF-8 is decoded by hand as on every platform.
#include <windows.h>

#include "files/codepage.h"

namespace {

// What the converter needs to know of a page to cut a block at character
// boundaries and to skip the calls for ASCII.
struct PageInfo {
    int32_t codepage = -1;
    UINT page = 0;
    bool utf8 = false;
    bool usable = false;
    bool ascii = false;       // bytes below 0x80 are ASCII and never lead bytes
    bool boundaries = false;  // characters are one byte or a lead byte and one more
    bool plain_flags = false; // the pages that accept no conversion flags
    bool lead[256] = {};
    UINT max_bytes = 1;
};

PageInfo info;

bool flagless(UINT page) {
    return (page >= 50220 && page <= 50229) || page == 52936 || page == 54936 || (page >= 57002 && page <= 57011) ||
           page == 65000 || page == 42;
}

bool ascii_identity(UINT page) {
    char bytes[128];
    wchar_t wide[128];
    for (int i = 0; i < 128; i++) bytes[i] = static_cast<char>(i);
    if (MultiByteToWideChar(page, 0, bytes, 128, wide, 128) != 128) return false;
    for (int i = 0; i < 128; i++)
        if (wide[i] != static_cast<wchar_t>(i)) return false;
    return true;
}

PageInfo *page_info(int32_t codepage) {
    if (info.codepage == codepage) return &info;
    info = PageInfo{};
    info.codepage = codepage;
    info.page = codepage == 0 ? GetACP() : static_cast<UINT>(codepage);
    info.utf8 = info.page == CP_UTF8;
    CPINFOEXW cp;
    info.usable = info.utf8 || (IsValidCodePage(info.page) && GetCPInfoExW(info.page, 0, &cp));
    if (info.utf8 || !info.usable) return &info;
    info.max_bytes = cp.MaxCharSize;
    info.plain_flags = flagless(info.page);
    info.boundaries = cp.MaxCharSize <= 2 && !info.plain_flags;
    bool low_lead = false;
    for (int i = 0; i + 1 < MAX_LEADBYTES && (cp.LeadByte[i] || cp.LeadByte[i + 1]); i += 2)
        for (int b = cp.LeadByte[i]; b <= cp.LeadByte[i + 1]; b++) {
            info.lead[b] = true;
            if (b < 0x80) low_lead = true;
        }
    info.ascii = info.boundaries && !low_lead && ascii_identity(info.page);
    return &info;
}

DWORD decode_flags(const PageInfo *pi) { return pi->plain_flags ? 0 : MB_PRECOMPOSED | MB_ERR_INVALID_CHARS; }

int convert_bytes(const PageInfo *pi, const unsigned char *bytes, size_t count, char16_t *out, size_t room) {
    return MultiByteToWideChar(pi->page, decode_flags(pi), reinterpret_cast<const char *>(bytes),
                               static_cast<int>(count), reinterpret_cast<wchar_t *>(out), static_cast<int>(room));
}

// One character at a time, for a run that holds an invalid byte.
size_t decode_slowly(const PageInfo *pi, const unsigned char *bytes, size_t count, char16_t *out, size_t *w,
                     size_t room) {
    size_t pos = 0;
    while (pos < count && *w < room) {
        size_t n = pi->lead[bytes[pos]] && pos + 1 < count ? 2 : 1;
        int got = convert_bytes(pi, bytes + pos, n, out + *w, room - *w);
        if (got > 0) {
            *w += static_cast<size_t>(got);
            pos += n;
        } else {
            out[(*w)++] = escape_byte(bytes[pos++]);
        }
    }
    return pos;
}

CodecResult decode_by_characters(const PageInfo *pi, const unsigned char *bytes, size_t count, bool last, char16_t *out,
                                 size_t room) {
    size_t pos = 0, w = 0;
    while (pos < count && w < room) {
        if (pi->ascii && bytes[pos] < 0x80) {
            out[w++] = bytes[pos++];
            continue;
        }
        // A run of whole characters that fits the room, up to the next ASCII.
        size_t end = pos;
        while (end < count && end - pos < room - w && !(pi->ascii && bytes[end] < 0x80 && end > pos))
            end += pi->lead[bytes[end]] ? 2 : 1;
        if (end > count) {
            end -= 2; // a lead byte at the end of the block
            if (end == pos && !last) break;
            if (end == pos) end = count;
        }
        int got = convert_bytes(pi, bytes + pos, end - pos, out + w, room - w);
        if (got > 0) {
            w += static_cast<size_t>(got);
            pos = end;
        } else {
            pos += decode_slowly(pi, bytes + pos, end - pos, out, &w, room);
        }
    }
    return {pos, w, true};
}

bool used_default_allowed(const PageInfo *pi) { return !pi->plain_flags; }

// Encodes a run without escapes; false when a character had no exact form
// (it became the page's default character, or '?' when nothing came out).
bool encode_run(const PageInfo *pi, const char16_t *text, size_t count, unsigned char *out, size_t *w, size_t room) {
    BOOL used = FALSE;
    // No composing: the characters are written as the buffer holds them.
    DWORD flags = used_default_allowed(pi) ? WC_NO_BEST_FIT_CHARS : 0;
    int got = WideCharToMultiByte(pi->page, flags, reinterpret_cast<const wchar_t *>(text), static_cast<int>(count),
                                  reinterpret_cast<char *>(out + *w), static_cast<int>(room - *w), nullptr,
                                  used_default_allowed(pi) ? &used : nullptr);
    if (got <= 0) {
        if (*w < room) out[(*w)++] = '?';
        return false;
    }
    *w += static_cast<size_t>(got);
    return !used;
}

} // namespace

bool codepage_usable(int32_t codepage) { return page_info(codepage)->usable; }

bool codepage_spells_twice(int32_t codepage) {
    PageInfo *pi = page_info(codepage);
    return pi->usable && !pi->utf8 && page_spells_twice(pi->page);
}

// Unusable pages read bytes as escapes and write as UTF-8: ASCII stays.
bool codepage_keeps_ascii(int32_t codepage) {
    PageInfo *pi = page_info(codepage);
    return pi->utf8 || pi->ascii || !pi->usable;
}

CodecResult codepage_decode(int32_t codepage, const unsigned char *bytes, size_t count, bool last, char16_t *out,
                            size_t room) {
    PageInfo *pi = page_info(codepage);
    if (pi->utf8) return utf8_decode(bytes, count, last, out, room);
    if (pi->usable && pi->boundaries) return decode_by_characters(pi, bytes, count, last, out, room);
    size_t n = count < room ? count : room;
    if (pi->usable) {
        int got = MultiByteToWideChar(pi->page, 0, reinterpret_cast<const char *>(bytes), static_cast<int>(n),
                                      reinterpret_cast<wchar_t *>(out), static_cast<int>(room));
        if (got > 0) return {n, static_cast<size_t>(got), true};
    }
    for (size_t i = 0; i < n; i++) out[i] = escape_byte(bytes[i]);
    return {n, n, true};
}

CodecResult codepage_encode(int32_t codepage, const char16_t *text, size_t count, bool last, unsigned char *out,
                            size_t room) {
    PageInfo *pi = page_info(codepage);
    if (pi->utf8 || !pi->usable) return utf8_encode(text, count, last, out, room);
    size_t pos = 0, w = 0;
    bool exact = true;
    size_t per_unit = pi->max_bytes < 2 ? 2 : pi->max_bytes;
    while (pos < count && w < room) {
        char16_t c = text[pos];
        if (is_byte_escape(c) || (pi->ascii && c < 0x80)) {
            out[w++] = static_cast<unsigned char>(is_byte_escape(c) ? c - BYTE_ESCAPE_BASE : c);
            pos++;
            continue;
        }
        size_t fits = (room - w) / per_unit;
        size_t end = pos;
        while (end < count && end - pos < fits && !is_byte_escape(text[end]) && !(pi->ascii && text[end] < 0x80)) end++;
        if (end > pos && end < count && is_high_surrogate(text[end - 1]) && is_low_surrogate(text[end])) end--;
        if (end == count && !last && is_high_surrogate(text[end - 1])) end--; // waits for its partner
        if (end == pos) break;
        if (!encode_run(pi, text + pos, end - pos, out, &w, room)) exact = false;
        pos = end;
    }
    return {pos, w, exact};
}
