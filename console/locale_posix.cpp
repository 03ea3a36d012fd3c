// Lossless conversion between the locale's bytes and UTF-16.  UTF-8 (and
// ASCII, its subset) is decoded here directly; other character sets go
// through iconv, one cached descriptor per direction.
#include "console/locale.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iconv.h>
#include <langinfo.h>

namespace {

constexpr char16_t ESCAPE_BASE = 0xDC00;

struct CharsetName {
    int32_t codepage;
    const char *name; // the first one of a code page is the one handed to iconv
};

constexpr CharsetName CHARSETS[] = {
    {65001, "UTF-8"},    {20127, "ASCII"},   {20127, "ANSI_X3.4-1968"},
    {20127, "US-ASCII"}, {20866, "KOI8-R"},  {21866, "KOI8-U"},
    {20932, "EUC-JP"},   {932, "CP932"},     {932, "SHIFT_JIS"},
    {932, "SJIS"},       {936, "GBK"},       {936, "GB2312"},
    {936, "EUC-CN"},     {54936, "GB18030"}, {949, "CP949"},
    {949, "UHC"},        {51949, "EUC-KR"},  {950, "BIG5"},
    {874, "CP874"},      {874, "TIS-620"},   {10000, "MACINTOSH"},
    {1200, "UTF-16LE"},  {1201, "UTF-16BE"}, {12000, "UTF-32LE"},
    {12001, "UTF-32BE"},
};

// Upper case without '-', '_' and blanks, so that "utf8" and "UTF-8" meet.
std::string normalized(const char *name) {
    std::string out;
    for (const char *p = name; *p; p++)
        if (*p != '-' && *p != '_' && *p != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return out;
}

// The number after a prefix, or -1 when the name is not prefix + digits.
int32_t number_after(const std::string &name, const char *prefix) {
    std::string p = prefix;
    if (name.size() <= p.size() || name.compare(0, p.size(), p) != 0) return -1;
    int32_t value = 0;
    for (size_t i = p.size(); i < name.size(); i++) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])) || value > 99999) return -1;
        value = value * 10 + (name[i] - '0');
    }
    return value;
}

const char *locale_charset() {
    const char *name = nl_langinfo(CODESET);
    return name && *name ? name : "ANSI_X3.4-1968";
}

bool is_utf8_codepage(int32_t codepage) {
    if (codepage == 65001) return true;
    return codepage == 0 && locale_is_utf8();
}

char16_t escaped(unsigned char byte) { return byte >= 0x80 ? static_cast<char16_t>(ESCAPE_BASE + byte) : byte; }
bool is_escape(char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }
bool is_high(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool is_low(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// Length of the valid UTF-8 character at p, or 0 when its first byte must
// be escaped (bad lead, bad or missing continuation, overlong, surrogate,
// beyond U+10FFFF).
size_t utf8_length(const unsigned char *p, size_t left, char32_t *code) {
    unsigned char b = p[0];
    size_t need;
    char32_t value;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (b < 0x80) {
        *code = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        need = 2, value = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 3, value = b & 0x0F;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 4, value = b & 0x07;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (left < need) return 0;
    for (size_t i = 1; i < need; i++) {
        unsigned char c = p[i];
        if (i == 1 ? (c < low || c > high) : (c & 0xC0) != 0x80) return 0;
        value = (value << 6) | (c & 0x3F);
    }
    *code = value;
    return need;
}

void append_code(std::u16string *out, char32_t code) {
    if (code < 0x10000) {
        out->push_back(static_cast<char16_t>(code));
    } else {
        code -= 0x10000;
        out->push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        out->push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
}

std::u16string utf8_to_utf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    size_t left = bytes.size();
    while (left > 0) {
        char32_t code;
        size_t n = utf8_length(p, left, &code);
        if (n == 0) {
            out.push_back(escaped(*p));
            n = 1;
        } else {
            append_code(&out, code);
        }
        p += n, left -= n;
    }
    return out;
}

void append_utf8(std::string *out, char32_t code) {
    if (code < 0x80) {
        out->push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (code >> 6)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (code >> 12)));
        out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (code >> 18)));
        out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

bool utf16_to_utf8(std::u16string_view text, std::string *out) {
    bool exact = true;
    out->reserve(out->size() + text.size());
    for (size_t i = 0; i < text.size(); i++) {
        char16_t c = text[i];
        if (is_escape(c)) {
            out->push_back(static_cast<char>(c - ESCAPE_BASE));
        } else if (is_high(c) && i + 1 < text.size() && is_low(text[i + 1])) {
            append_utf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            i++;
        } else if (is_high(c) || is_low(c)) {
            out->push_back('?');
            exact = false;
        } else {
            append_utf8(out, c);
        }
    }
    return exact;
}

// One open descriptor per direction, kept while the character set stays.
struct CachedConverter {
    std::string charset;
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
};

iconv_t converter(CachedConverter *cache, const std::string &charset, bool to_unicode) {
    if (cache->cd != reinterpret_cast<iconv_t>(-1) && cache->charset == charset) {
        iconv(cache->cd, nullptr, nullptr, nullptr, nullptr);
        return cache->cd;
    }
    if (cache->cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cache->cd);
    cache->cd = to_unicode ? iconv_open("UTF-16LE", charset.c_str()) : iconv_open(charset.c_str(), "UTF-16LE");
    cache->charset = charset;
    return cache->cd;
}

CachedConverter to_unicode_cache;
CachedConverter from_unicode_cache;

std::string charset_for(int32_t codepage) { return codepage == 0 ? locale_charset() : charset_of_codepage(codepage); }

void append_le_units(std::u16string *out, const char *bytes, size_t count) {
    for (size_t i = 0; i + 1 < count; i += 2)
        out->push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
}

std::u16string iconv_to_utf16(std::string_view bytes, iconv_t cd) {
    std::u16string out;
    char *in = const_cast<char *>(bytes.data());
    size_t in_left = bytes.size();
    char chunk[1024];
    for (;;) {
        char *o = chunk;
        size_t o_left = sizeof chunk;
        size_t r = in_left ? iconv(cd, &in, &in_left, &o, &o_left) : iconv(cd, nullptr, nullptr, &o, &o_left);
        int error = errno;
        append_le_units(&out, chunk, sizeof chunk - o_left);
        if (r != static_cast<size_t>(-1)) {
            if (in_left == 0) break;
            continue;
        }
        if (error == E2BIG) continue;
        if (in_left == 0) break;
        // Not valid here, or cut short at the end: the byte stays as itself.
        out.push_back(escaped(static_cast<unsigned char>(*in)));
        in++, in_left--;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

// Converts a run of text that holds no escaped bytes.
bool iconv_run(std::u16string_view run, iconv_t cd, std::string *out) {
    std::string le;
    le.reserve(run.size() * 2);
    for (char16_t c : run) le.push_back(static_cast<char>(c & 0xFF)), le.push_back(static_cast<char>(c >> 8));
    char *in = le.data();
    size_t in_left = le.size();
    char chunk[1024];
    bool exact = true;
    while (in_left > 0) {
        char *o = chunk;
        size_t o_left = sizeof chunk;
        size_t r = iconv(cd, &in, &in_left, &o, &o_left);
        int error = errno;
        out->append(chunk, sizeof chunk - o_left);
        if (r != static_cast<size_t>(-1) || error == E2BIG) continue;
        char16_t c =
            static_cast<char16_t>(static_cast<unsigned char>(in[0]) | (static_cast<unsigned char>(in[1]) << 8));
        size_t skip = is_high(c) && in_left >= 4 ? 4 : 2;
        out->push_back('?');
        exact = false;
        in += skip, in_left -= skip > in_left ? in_left : skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char *o = chunk;
    size_t o_left = sizeof chunk;
    iconv(cd, nullptr, nullptr, &o, &o_left); // back to the initial shift state
    out->append(chunk, sizeof chunk - o_left);
    return exact;
}

bool iconv_from_utf16(std::u16string_view text, iconv_t cd, std::string *out) {
    bool exact = true;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); i++) {
        if (i < text.size() && !is_escape(text[i])) continue;
        if (i > start) exact = iconv_run(text.substr(start, i - start), cd, out) && exact;
        if (i < text.size()) out->push_back(static_cast<char>(text[i] - ESCAPE_BASE));
        start = i + 1;
    }
    return exact;
}

} // namespace

bool locale_is_utf8() {
    int32_t codepage = codepage_of_charset(locale_charset());
    return codepage == 65001 || codepage == 20127;
}

int32_t codepage_of_charset(const char *charset) {
    std::string name = normalized(charset);
    for (const CharsetName &entry : CHARSETS)
        if (normalized(entry.name) == name) return entry.codepage;
    int32_t n = number_after(name, "ISO8859");
    if (n >= 1 && n <= 16) return 28590 + n;
    for (const char *prefix : {"CP", "IBM", "WINDOWS"}) {
        n = number_after(name, prefix);
        if (n > 0) return n;
    }
    return 0;
}

std::string charset_of_codepage(int32_t codepage) {
    if (codepage == 0) return locale_charset();
    for (const CharsetName &entry : CHARSETS)
        if (entry.codepage == codepage) return entry.name;
    if (codepage >= 28591 && codepage <= 28606) return "ISO-8859-" + std::to_string(codepage - 28590);
    return "CP" + std::to_string(codepage);
}

bool codepage_supported(int32_t codepage) {
    if (codepage == 0 || codepage == 65001) return true;
    std::string name = charset_of_codepage(codepage);
    iconv_t to = iconv_open("UTF-16LE", name.c_str());
    if (to == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(to);
    iconv_t from = iconv_open(name.c_str(), "UTF-16LE");
    if (from == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(from);
    return true;
}

std::u16string to_utf16(std::string_view bytes, int32_t codepage) {
    if (is_utf8_codepage(codepage)) return utf8_to_utf16(bytes);
    iconv_t cd = converter(&to_unicode_cache, charset_for(codepage), true);
    if (cd == reinterpret_cast<iconv_t>(-1)) return utf8_to_utf16(bytes);
    return iconv_to_utf16(bytes, cd);
}

bool from_utf16_exact(std::u16string_view text, std::string *out, int32_t codepage) {
    out->clear();
    if (is_utf8_codepage(codepage)) return utf16_to_utf8(text, out);
    iconv_t cd = converter(&from_unicode_cache, charset_for(codepage), false);
    if (cd == reinterpret_cast<iconv_t>(-1)) return utf16_to_utf8(text, out);
    return iconv_from_utf16(text, cd, out);
}

std::string from_utf16(std::u16string_view text, int32_t codepage) {
    std::string out;
    from_utf16_exact(text, &out, codepage);
    return out;
}
