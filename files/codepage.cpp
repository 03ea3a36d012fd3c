// The change check of "codepage": only a code page the system can convert
// with may govern multibyte files.  Beside it, what is the same on every
// platform: the test of whether a text can be written in a code page, the
// test of whether it would be written in the bytes it was read from, and
// the copying of ASCII runs that need no conversion.
#include "files/codepage.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/platform.h"
#include "display/errornotes.h"
#include "display/message.h"
#include "files/textfile.h"
#include "text/model.h"

bool check_codepage(Window *window, intptr_t value, bool report) {
    bool fits = value >= INT32_MIN && value <= INT32_MAX;
    if (fits && platform_valid_codepage(static_cast<int32_t>(value))) return true;
    report_error(report, window ? window : current_window, u"Invalid code page (%d)", static_cast<int>(value));
    return false;
}

// ASCII needs no look where the page keeps it: only each stretch between
// runs of it is tried, and no pair goes on past a stretch's end.
bool codepage_encodable(int32_t codepage, const char16_t *text, size_t count) {
    bool ascii = codepage_keeps_ascii(codepage);
    unsigned char scratch[1024];
    size_t done = 0, end = 0;
    while (done < count) {
        if (!ascii) {
            end = count;
        } else if (done >= end) {
            while (done < count && text[done] < 0x80) done++;
            end = done;
            while (end < count && text[end] >= 0x80) end++;
            if (done == count) break;
        }
        CodecResult r = codepage_encode(codepage, text + done, end - done, true, scratch, sizeof scratch);
        if (!r.exact) return false;
        if (r.read == 0) return false; // no progress: the converter cannot serve the page
        done += r.read;
    }
    return true;
}

bool page_spells_twice(uint32_t page) { return page == 932 || page == 936 || page == 949 || page == 950; }

// A block at a time through a scratch area; the first difference ends it.
bool codepage_spelled_alike(int32_t codepage, const unsigned char *bytes, size_t count, const char16_t *units,
                            size_t length) {
    unsigned char scratch[1024];
    size_t done = 0, compared = 0;
    while (done < length) {
        CodecResult r = codepage_encode(codepage, units + done, length - done, true, scratch, sizeof scratch);
        if (r.read == 0 || r.written > count - compared) return false;
        if (std::memcmp(scratch, bytes + compared, r.written) != 0) return false;
        done += r.read;
        compared += r.written;
    }
    return compared == count;
}

// Eight at a time where the units lie in memory low byte first: one test of
// the high bits tells a whole group is ASCII, and the bytes spread to their
// units (or gather from them) in registers.
namespace {

constexpr uint64_t HIGH_BITS = 0x8080808080808080ull;
constexpr uint64_t NOT_ASCII_UNITS = 0xFF80FF80FF80FF80ull;
constexpr bool LOW_BYTE_FIRST = std::endian::native == std::endian::little;

// Four bytes in the low half to four units.
uint64_t spread(uint64_t t) {
    t = (t | (t << 16)) & 0x0000FFFF0000FFFFull;
    return (t | (t << 8)) & 0x00FF00FF00FF00FFull;
}

// Four units below 0x100 to four bytes in the low half.
uint64_t gather(uint64_t t) {
    t = (t | (t >> 8)) & 0x0000FFFF0000FFFFull;
    return (t | (t >> 16)) & 0xFFFFFFFFull;
}

} // namespace

size_t ascii_widen(const unsigned char *bytes, size_t count, char16_t *out) {
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen at a time where the processor has the registers for it.
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
        if (_mm_movemask_epi8(group)) break;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(group, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(group, zero));
    }
#endif
    if constexpr (LOW_BYTE_FIRST) {
        for (; i + 8 <= count; i += 8) {
            uint64_t group, units[2];
            std::memcpy(&group, bytes + i, sizeof group);
            if (group & HIGH_BITS) break;
            units[0] = spread(group & 0xFFFFFFFFull);
            units[1] = spread(group >> 32);
            std::memcpy(out + i, units, sizeof units);
        }
    }
    while (i < count && bytes[i] < 0x80) {
        out[i] = bytes[i];
        i++;
    }
    return i;
}

size_t ascii_narrow(const char16_t *text, size_t count, unsigned char *out) {
    size_t i = 0;
    if constexpr (LOW_BYTE_FIRST) {
        for (; i + 8 <= count; i += 8) {
            uint64_t units[2];
            std::memcpy(units, text + i, sizeof units);
            if ((units[0] | units[1]) & NOT_ASCII_UNITS) break;
            uint64_t group = gather(units[0]) | (gather(units[1]) << 32);
            std::memcpy(out + i, &group, sizeof group);
        }
    }
    while (i < count && text[i] < 0x80) {
        out[i] = static_cast<unsigned char>(text[i]);
        i++;
    }
    return i;
}
