// The length of a wide string, wherever it starts and ends: at every
// alignment, and with the terminator as the last unit before a page the
// program may not read.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "text/model.h"

namespace {

TEST(WideStrings, LengthAtEveryAlignment) {
    std::vector<char16_t> area(128, u'x');
    for (size_t start = 0; start < 16; ++start)
        for (size_t length = 0; length < 70; ++length) {
            std::fill(area.begin(), area.end(), u'x');
            area[start + length] = 0;
            ASSERT_EQ(wstr_len(area.data() + start), length) << start << " " << length;
        }
}

TEST(WideStrings, LengthEndingRightBeforeAnUnreadablePage) {
    long page = sysconf(_SC_PAGESIZE);
    auto *map =
        static_cast<char *>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(map, MAP_FAILED);
    ASSERT_EQ(mprotect(map + page, page, PROT_NONE), 0);
    auto *end = reinterpret_cast<char16_t *>(map + page);
    for (size_t length = 0; length < 40; ++length) {
        char16_t *s = end - 1 - length;
        for (size_t i = 0; i < length; ++i) s[i] = u'a' + i % 26;
        s[length] = 0;
        EXPECT_EQ(wstr_len(s), length);
    }
    munmap(map, 2 * page);
}

} // namespace
