// Wide-string helpers for char16_t text (wchar_t is 32 bits outside Windows).
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/model.h"

// GCC names the address sanitizer with a macro, clang with a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define WSTR_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WSTR_SANITIZED 1
#endif
#endif

size_t wstr_len(const char16_t *s) {
#if defined(__SSE2__) && !defined(WSTR_SANITIZED)
    // Eight units at a time from the 16-byte boundary at or before s: a load
    // on such a boundary never reaches into a page the string is not on, and
    // the units before s are masked off.  (The address sanitizer would see
    // those few bytes read; its builds count one at a time.)
    auto address = reinterpret_cast<uintptr_t>(s);
    if ((address & 1) == 0) {
        const char *block = reinterpret_cast<const char *>(address & ~uintptr_t{15});
        const __m128i zero = _mm_setzero_si128();
        auto terminators = [&] {
            __m128i units = _mm_load_si128(reinterpret_cast<const __m128i *>(block));
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, zero)));
        };
        unsigned found = terminators() & (~0u << (address & 15));
        while (!found) {
            block += 16;
            found = terminators();
        }
        const char *end = block + __builtin_ctz(found);
        return static_cast<size_t>(end - reinterpret_cast<const char *>(s)) / sizeof(char16_t);
    }
#endif
    const char16_t *p = s;
    while (*p) ++p;
    return static_cast<size_t>(p - s);
}

// Code units compare as unsigned 16-bit values, so the order is that of UTF-16.
int wstr_cmp(const char16_t *a, const char16_t *b) {
    while (*a && *a == *b) ++a, ++b;
    return static_cast<int>(*a) - static_cast<int>(*b);
}

int wstr_ncmp(const char16_t *a, const char16_t *b, size_t n) {
    for (; n > 0; --n, ++a, ++b) {
        if (*a != *b) return static_cast<int>(*a) - static_cast<int>(*b);
        if (!*a) break;
    }
    return 0;
}

char16_t *wstr_copy(char16_t *dst, const char16_t *src) {
    char16_t *d = dst;
    while ((*d++ = *src++) != 0) {
    }
    return dst;
}

// As strchr: looking for 0 finds the terminator.
const char16_t *wstr_chr(const char16_t *s, char16_t c) {
    for (;; ++s) {
        if (*s == c) return s;
        if (!*s) return nullptr;
    }
}

const char16_t *wstr_rchr(const char16_t *s, char16_t c) {
    const char16_t *found = nullptr;
    for (;; ++s) {
        if (*s == c) found = s;
        if (!*s) return found;
    }
}
