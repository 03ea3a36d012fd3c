// Lossless conversion between the locale's bytes and UTF-16.  UTF-8 (and
// ASCII, its subset) goes through the editor's own codec; other character sets go
// through iconv, one cached descriptor per direction.
#include "console/locale.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iconv.h>
#include <langinfo.h>

#include "text/utf8.h"

namespace {

struct CharsetName {
    int32_t codepage;
    const char *name; // the first one of a code page is the one handed to iconv
};

// Searched in both directions: "SJIS" leads to 932, while 932 leads to "CP932". Moving rows that
// share a number changes the name iconv is given.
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
    // At least one digit has to follow the prefix, so a bare "CP" is refused here.
    if (name.size() <= p.size() || name.compare(0, p.size(), p) != 0) return -1;
    int32_t value = 0;
    for (size_t i = p.size(); i < name.size(); i++) {
        // Checking value before it is multiplied keeps it to six digits at most, so it cannot
        // overflow.
        if (!std::isdigit(static_cast<unsigned char>(name[i])) || value > 99999) return -1;
        value = value * 10 + (name[i] - '0');
    }
    return value;
}

// A missing or empty name counts as ASCII, which locale_is_utf8 in turn accepts as UTF-8.
const char *locale_charset() {
    const char *name = nl_langinfo(CODESET);
    return name && *name ? name : "ANSI_X3.4-1968";
}

// Code page 0 follows the locale, so an ASCII locale takes the UTF-8 path. Asking for 20127 by
// number does not; that goes through iconv.
bool is_utf8_codepage(int32_t codepage) {
    if (codepage == 65001) return true;
    return codepage == 0 && locale_is_utf8();
}

std::u16string utf8_to_utf16(std::string_view bytes) {
    // A character never takes more units than bytes, so one call reads them all.
    std::u16string out(bytes.size(), u'\0');
    CodecResult r =
        utf8_decode(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), true, out.data(), out.size());
    out.resize(r.written);
    return out;
}

// Appends to out. The string is first grown to the worst case of three bytes per unit (a surrogate
// pair needs four bytes for its two units) and then cut back to what the encoder wrote.
bool utf16_to_utf8(std::u16string_view text, std::string *out) {
    size_t start = out->size();
    out->resize(start + 3 * text.size() + 4);
    auto *bytes = reinterpret_cast<unsigned char *>(out->data() + start);
    CodecResult r = utf8_encode(text.data(), text.size(), true, bytes, out->size() - start);
    out->resize(start + r.written);
    return r.exact;
}

// One open descriptor per direction, kept while the character set stays.
struct CachedConverter {
    std::string charset;
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
};

// The descriptor stays the property of the cache: callers must not close it, and it is valid until
// the next call on the same cache with another character set. A failed open returns -1 and is
// tried again next time, since the reuse test requires an open descriptor.
iconv_t converter(CachedConverter *cache, const std::string &charset, bool to_unicode) {
    if (cache->cd != reinterpret_cast<iconv_t>(-1) && cache->charset == charset) {
        // The previous text may have ended in the middle of a shift sequence; this puts the
        // descriptor back in its initial state so that nothing carries over.
        iconv(cache->cd, nullptr, nullptr, nullptr, nullptr);
        return cache->cd;
    }
    if (cache->cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cache->cd);
    // The byte order is named explicitly because append_le_units and iconv_run take units apart
    // and join them low byte first, whatever the machine's own order.
    cache->cd = to_unicode ? iconv_open("UTF-16LE", charset.c_str()) : iconv_open(charset.c_str(), "UTF-16LE");
    cache->charset = charset;
    return cache->cd;
}

// Shared by every conversion and not locked, so conversions through iconv have to stay on one
// thread.
CachedConverter to_unicode_cache;
CachedConverter from_unicode_cache;

std::string charset_for(int32_t codepage) { return codepage == 0 ? locale_charset() : charset_of_codepage(codepage); }

// Joins pairs of bytes, low one first: AC 20 becomes 0x20AC.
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
        // Saved at once, because appending to the string below may allocate and change errno.
        int error = errno;
        // Output is collected before the result is looked at: iconv may have converted a good
        // stretch before it stopped at an error or a full chunk.
        append_le_units(&out, chunk, sizeof chunk - o_left);
        if (r != static_cast<size_t>(-1)) {
            if (in_left == 0) break;
            continue;
        }
        // A full chunk is no error. iconv has moved in and in_left past what it converted, so the
        // next turn carries on from there.
        if (error == E2BIG) continue;
        if (in_left == 0) break;
        // Not valid here, or cut short at the end: the byte stays as itself.
        out.push_back(escape_byte(static_cast<unsigned char>(*in)));
        // Gives up just one byte and resets the state, so decoding starts afresh at the next one.
        // A CP932 lead byte 0x82 cut off at the end becomes U+DC82.
        in++, in_left--;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

// Converts a run of text that holds no escaped bytes.
bool iconv_run(std::u16string_view run, iconv_t cd, std::string *out) {
    std::string le;
    le.reserve(run.size() * 2);
    // Lays the units out low byte first, to match the "UTF-16LE" the descriptor was opened with.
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
        // A high surrogate is skipped together with the unit after it, so that U+1F600 in a
        // character set without it becomes one '?' and not two. Units are two bytes each, hence 4
        // or 2.
        size_t skip = is_high_surrogate(c) && in_left >= 4 ? 4 : 2;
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
    // Runs one step past the end so that the last stretch is converted too. For 'a', U+DC82, 'b'
    // the output is the converted "a", the raw byte 0x82, then the converted "b".
    for (size_t i = 0; i <= text.size(); i++) {
        if (i < text.size() && !is_byte_escape(text[i])) continue;
        // iconv_run stands before the && so that later runs are still converted once an earlier
        // one was inexact. It also returns to the initial shift state, so a raw byte never lands
        // inside a shifted stretch.
        if (i > start) exact = iconv_run(text.substr(start, i - start), cd, out) && exact;
        if (i < text.size()) out->push_back(static_cast<char>(text[i] - BYTE_ESCAPE_BASE));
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
    // Normalizing has removed the hyphens, so "ISO-8859-15" arrives as "ISO885915" and gives 28590
    // + 15 = 28605.
    int32_t n = number_after(name, "ISO8859");
    if (n >= 1 && n <= 16) return 28590 + n;
    for (const char *prefix : {"CP", "IBM", "WINDOWS"}) {
        // "windows-1252" gives 1252. Zero is refused along with -1, because 0 is the answer for a
        // name without a number.
        n = number_after(name, prefix);
        if (n > 0) return n;
    }
    return 0;
}

// The reverse of codepage_of_charset, tried in the same order: table, ISO 8859 range, then a plain
// number. 28605 gives "ISO-8859-15" and 1252 gives "CP1252".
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
    // Each direction needs a descriptor of its own, so both are tried. They are opened apart from
    // the caches, which keep their current character set.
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
    // When iconv does not know the character set, the bytes are read as UTF-8. from_utf16_exact
    // falls back in the same way; the two have to agree for bytes to survive the round trip.
    if (cd == reinterpret_cast<iconv_t>(-1)) return utf8_to_utf16(bytes);
    return iconv_to_utf16(bytes, cd);
}

bool from_utf16_exact(std::u16string_view text, std::string *out, int32_t codepage) {
    // Both conversion paths append, so whatever the caller left in the string has to go first.
    out->clear();
    if (is_utf8_codepage(codepage)) return utf16_to_utf8(text, out);
    iconv_t cd = converter(&from_unicode_cache, charset_for(codepage), false);
    if (cd == reinterpret_cast<iconv_t>(-1)) return utf16_to_utf8(text, out);
    return iconv_from_utf16(text, cd, out);
}

std::string from_utf16(std::u16string_view text, int32_t codepage) {
    std::string out;
    // The answer is dropped: callers of this form accept the '?' marks.
    from_utf16_exact(text, &out, codepage);
    return out;
}
