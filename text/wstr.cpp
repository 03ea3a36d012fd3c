// Wide-string helpers for char16_t text (wchar_t is 32 bits outside Windows).
#include "text/model.h"

size_t wstr_len(const char16_t *s) {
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
