// Splitting a string into words.
#include <cstring>

#include "text/marks.h"
#include "text/model.h"

namespace {

constexpr int WORDS_STEP = 8;

bool is_delimiter(char16_t c, const char16_t *delimiters) { return c != 0 && wstr_chr(delimiters, c) != nullptr; }

// Ends the word that starts at p: an escaped delimiter loses its backslash
// and stays in the word.  Answers the first character after the word.
char16_t *scan_word(char16_t *p, const char16_t *delimiters) {
    for (; *p && !is_delimiter(*p, delimiters); ++p) {
        if (*p == u'\\' && is_delimiter(p[1], delimiters))
            std::memmove(p, p + 1, (wstr_len(p + 1) + 1) * sizeof(char16_t));
    }
    return p;
}

bool grow_words(char16_t ***array, int *capacity) {
    size_t old_bytes = static_cast<size_t>(*capacity) * sizeof(char16_t *);
    char16_t **grown = static_cast<char16_t **>(alloc_mem(old_bytes + WORDS_STEP * sizeof(char16_t *)));
    if (!grown) return false;
    std::memcpy(grown, *array, old_bytes);
    free_mem(*array);
    *array = grown;
    *capacity += WORDS_STEP;
    return true;
}

} // namespace

int split_words(char16_t *text, const char16_t *delimiters, char16_t ***words) {
    *words = nullptr;
    if (!text) return 0;
    char16_t *p = text;
    while (is_delimiter(*p, delimiters)) ++p;
    if (!*p) return 0;
    int capacity = WORDS_STEP;
    char16_t **array = static_cast<char16_t **>(alloc_mem(capacity * sizeof(char16_t *)));
    if (!array) return 0;
    int count = 0;
    while (*p) {
        // One slot always stays free for the closing null.
        if (count + 1 >= capacity && !grow_words(&array, &capacity)) {
            free_mem(array);
            return 0;
        }
        array[count++] = p;
        p = scan_word(p, delimiters);
        while (is_delimiter(*p, delimiters)) *p++ = 0;
    }
    array[count] = nullptr;
    *words = array;
    return count;
}
