// The growable string, as a string and as a key queue, and the formatter
// every message is composed with.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/input.h"
#include "text/growstring.h"
#include "text/model.h"

namespace {

// Copies the unread text into a string of its own, so comparisons go by content and not by
// address.
std::u16string text_of(GrowString *s) { return gs_text(s); }

std::string utf8(const std::u16string &s) {
    std::string out;
    // Anything beyond ASCII turns into a question mark. That is enough here, as the result goes
    // into failure messages and is never compared.
    for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

bool always_fail(size_t) { return true; }

// Sets the allocation hook for the length of a scope. The destructor removes it even when an
// assertion leaves the test early, so later tests don't inherit it.
struct HeapFailure {
    explicit HeapFailure(bool (*hook)(size_t)) { heap_should_fail = hook; }
    ~HeapFailure() { heap_should_fail = nullptr; }
};

TEST(GrowString, EmptyStringGivesSharedEmptyTextWithoutAllocating) {
    GrowString s{};
    // Compares addresses: an empty string hands out one shared text, so asking for it needs no
    // storage.
    EXPECT_EQ(gs_text(&s), empty_text);
    EXPECT_EQ(s.capacity, 0u);
    EXPECT_EQ(s.chars, nullptr);
    EXPECT_EQ(gs_getc(&s), 0);
}

TEST(GrowString, GrowsBySixtyFourAndKeepsEveryCharacter) {
    struct Step {
        uint32_t appended;
        uint32_t capacity;
    };
    // The first number is the total appended so far, not an increment. Capacity grows when a
    // character no longer fits: 64 characters still sit in 64, the 65th makes it 128 and the 129th
    // 192.
    const Step steps[] = {{1, 64}, {64, 64}, {65, 128}, {128, 128}, {129, 192}, {200, 256}};
    GrowString s{};
    std::u16string expected;
    uint32_t done = 0;
    for (const Step &step : steps) {
        // done carries over from step to step, so the loop adds just what is missing to reach the
        // step's total.
        for (; done < step.appended; ++done) {
            char16_t ch = static_cast<char16_t>(u'A' + done % 26);
            ASSERT_TRUE(gs_putc(&s, ch));
            expected += ch;
        }
        EXPECT_EQ(s.capacity, step.capacity) << "after " << step.appended;
        EXPECT_EQ(s.length, step.appended);
    }
    EXPECT_EQ(text_of(&s), expected);
    // The terminator of the view is not counted.
    EXPECT_EQ(s.length, 200u);
    gs_free(&s);
}

TEST(GrowString, QueueStartsAgainAtFrontOnceReadToEnd) {
    GrowString q{};
    gs_putc(&q, u'a');
    gs_putc(&q, u'b');
    EXPECT_EQ(gs_getc(&q), u'a');
    EXPECT_EQ(text_of(&q), u"b");
    EXPECT_EQ(gs_getc(&q), u'b');
    // Zero means that the queue is empty, so a NUL put in could not be told from the end.
    EXPECT_EQ(gs_getc(&q), 0);
    EXPECT_EQ(gs_text(&q), empty_text);
    gs_putc(&q, u'c');
    // Appending to a queue that has been read to its end reuses the storage from the front, so a
    // queue that is filled and drained in turn doesn't grow without bound.
    EXPECT_EQ(q.read_pos, 0u);
    EXPECT_EQ(q.length, 1u);
    EXPECT_EQ(q.chars[0], u'c');
    EXPECT_EQ(text_of(&q), u"c");
    gs_free(&q);
}

TEST(GrowString, PartlyReadQueueKeepsUnreadTextWhenAppending) {
    GrowString q{};
    gs_format(&q, u"xyz");
    EXPECT_EQ(gs_getc(&q), u'x');
    gs_putc(&q, u'!');
    // One character is already read but the queue isn't empty, so appending must keep the read
    // position: x stays gone and yz! remains.
    EXPECT_EQ(text_of(&q), u"yz!");
    gs_free(&q);
}

TEST(GrowString, ClearKeepsStorageAndFreeGivesItBack) {
    GrowString s{};
    gs_format(&s, u"hello");
    // The address is remembered to show that clearing and refilling goes on in the same storage,
    // with no new allocation.
    char16_t *storage = s.chars;
    gs_clear(&s);
    EXPECT_EQ(gs_text(&s), empty_text);
    EXPECT_EQ(s.capacity, 64u);
    gs_putc(&s, u'x');
    EXPECT_EQ(s.chars, storage);
    EXPECT_EQ(text_of(&s), u"x");
    gs_free(&s);
    EXPECT_EQ(s.capacity, 0u);
    EXPECT_EQ(s.length, 0u);
    EXPECT_EQ(s.chars, nullptr);
    EXPECT_EQ(gs_text(&s), empty_text);
    gs_free(&s); // twice is harmless
}

TEST(GrowString, FailedFirstAllocationChangesNothing) {
    GrowString s{};
    {
        // The guard lives in its own block, so the retry below allocates normally.
        HeapFailure failing(always_fail);
        EXPECT_FALSE(gs_putc(&s, u'a'));
    }
    EXPECT_EQ(s.capacity, 0u);
    EXPECT_EQ(s.length, 0u);
    EXPECT_TRUE(gs_putc(&s, u'a'));
    EXPECT_EQ(text_of(&s), u"a");
    gs_free(&s);
}

TEST(GrowString, FailedGrowthEmptiesTheString) {
    GrowString s{};
    // Exactly 64 characters fill the first allocation, so the next one has to grow the string and
    // meets the failing hook.
    for (int i = 0; i < 64; ++i) gs_putc(&s, u'a');
    {
        HeapFailure failing(always_fail);
        EXPECT_FALSE(gs_putc(&s, u'b'));
    }
    // Unlike a failed first allocation, which has nothing to lose, a failed growth gives up the
    // text already there. A caller that gets false can't count on the old content.
    EXPECT_EQ(s.capacity, 0u);
    EXPECT_EQ(s.length, 0u);
    EXPECT_EQ(gs_text(&s), empty_text);
    // The string is usable again afterwards.
    EXPECT_TRUE(gs_putc(&s, u'c'));
    EXPECT_EQ(text_of(&s), u"c");
    gs_free(&s);
}

// Names the type of the one argument a table row passes, since a variable argument list carries no
// types.
enum ArgKind { NO_ARG, INT_ARG, TEXT_ARG };

struct FormatCase {
    const char16_t *format;
    ArgKind kind;
    int32_t number;
    const char16_t *text;
    const char16_t *expected;
    // What gs_format must return. On false, expected holds the text composed before the faulty
    // conversion.
    bool ok;
};

// Two letters longer than the 18 of the format it is used with, so the precision has something to
// cut.
const char16_t *const TWENTY = u"abcdefghijklmnopqrst";

// Two results differ from C's printf. The precision of a number includes the sign, so %5.3d with
// -7 gives -07 padded to five places, and %.s without digits cuts nothing. A zero after the minus
// flag is a format error, and so is a null text for %s.
const FormatCase format_cases[] = {
    {u"plain text", NO_ARG, 0, nullptr, u"plain text", true},
    {u"", NO_ARG, 0, nullptr, u"", true},
    {u"100%%", NO_ARG, 0, nullptr, u"100%", true},
    {u"[%3%]", NO_ARG, 0, nullptr, u"[  %]", true},
    // Strings: width pads on the left, "-" on the right, precision cuts.
    {u"[%s]", TEXT_ARG, 0, u"ab", u"[ab]", true},
    {u"[%5s]", TEXT_ARG, 0, u"ab", u"[   ab]", true},
    {u"[%-5s]", TEXT_ARG, 0, u"ab", u"[ab   ]", true},
    {u"[%.2s]", TEXT_ARG, 0, u"abcd", u"[ab]", true},
    {u"[%5.2s]", TEXT_ARG, 0, u"abcd", u"[   ab]", true},
    {u"[%-5.2s]", TEXT_ARG, 0, u"abcd", u"[ab   ]", true},
    {u"[%2s]", TEXT_ARG, 0, u"abcd", u"[abcd]", true},
    {u"[%.9s]", TEXT_ARG, 0, u"abcd", u"[abcd]", true},
    {u"[%-s]", TEXT_ARG, 0, u"abcd", u"[abcd]", true},
    {u"[%.s]", TEXT_ARG, 0, u"abcd", u"[abcd]", true},
    {u"[%-18.18s]", TEXT_ARG, 0, u"short", u"[short             ]", true},
    {u"[%-18.18s]", TEXT_ARG, 0, TWENTY, u"[abcdefghijklmnopqr]", true},
    {u"[%3s]", TEXT_ARG, 0, u"", u"[   ]", true},
    // Characters.
    {u"[%c]", INT_ARG, u'x', nullptr, u"[x]", true},
    {u"[%3c]", INT_ARG, u'x', nullptr, u"[  x]", true},
    {u"[%-3c]", INT_ARG, u'x', nullptr, u"[x  ]", true},
    {u"[%c]", INT_ARG, 0, nullptr, u"[]", true},
    {u"[%c]", INT_ARG, 0x263A, nullptr, u"[\u263A]", true},
    // Numbers.
    {u"[%d]", INT_ARG, 0, nullptr, u"[0]", true},
    {u"[%d]", INT_ARG, 42, nullptr, u"[42]", true},
    {u"[%d]", INT_ARG, -42, nullptr, u"[-42]", true},
    {u"[%d]", INT_ARG, INT_MAX, nullptr, u"[2147483647]", true},
    {u"[%d]", INT_ARG, INT_MIN, nullptr, u"[-2147483648]", true},
    {u"[%ld]", INT_ARG, 123, nullptr, u"[123]", true},
    {u"[%u]", INT_ARG, -1, nullptr, u"[4294967295]", true},
    {u"[%lu]", INT_ARG, -1, nullptr, u"[4294967295]", true},
    {u"[%u]", INT_ARG, INT_MIN, nullptr, u"[2147483648]", true},
    {u"[%6ld]", INT_ARG, 42, nullptr, u"[    42]", true},
    {u"[%2d]", INT_ARG, 12345, nullptr, u"[12345]", true},
    {u"[%05d]", INT_ARG, 42, nullptr, u"[00042]", true},
    {u"[%03u]", INT_ARG, 7, nullptr, u"[007]", true},
    {u"[%0d]", INT_ARG, 5, nullptr, u"[5]", true},
    {u"[%02d]", INT_ARG, 123, nullptr, u"[123]", true},
    {u"[%5.3d]", INT_ARG, 7, nullptr, u"[  007]", true},
    {u"[%.3d]", INT_ARG, 5, nullptr, u"[005]", true},
    {u"[%5d]", INT_ARG, -42, nullptr, u"[  -42]", true},
    // The sign stays in front of the zeros.
    {u"[%05d]", INT_ARG, -42, nullptr, u"[-0042]", true},
    {u"[%5.3d]", INT_ARG, -7, nullptr, u"[  -07]", true},
    // Left-justified numbers are padded on the right.
    {u"[%-5d]", INT_ARG, 42, nullptr, u"[42   ]", true},
    {u"[%-5d]", INT_ARG, -42, nullptr, u"[-42  ]", true},
    // Format errors keep what came before and answer false.
    {u"ab%x", INT_ARG, 1, nullptr, u"ab", false},
    {u"ab%lx", INT_ARG, 1, nullptr, u"ab", false},
    {u"ab%l", INT_ARG, 1, nullptr, u"ab", false},
    {u"ab%", NO_ARG, 0, nullptr, u"ab", false},
    {u"ab%5", NO_ARG, 0, nullptr, u"ab", false},
    {u"ab%-", NO_ARG, 0, nullptr, u"ab", false},
    {u"ab%s", TEXT_ARG, 0, nullptr, u"ab", false},
    {u"a%-05d", INT_ARG, 1, nullptr, u"a", false},
    {u"a%d%q-", INT_ARG, 7, nullptr, u"a7", false},
};

TEST(Format, EveryConversionFlagWidthAndPrecision) {
    for (const FormatCase &c : format_cases) {
        GrowString s{};
        bool ok = false;
        switch (c.kind) {
        case NO_ARG: ok = gs_format(&s, runtime_format(c.format)); break;
        case INT_ARG: ok = gs_format(&s, runtime_format(c.format), c.number); break;
        case TEXT_ARG: ok = gs_format(&s, runtime_format(c.format), c.text); break;
        }
        std::u16string got = text_of(&s);
        EXPECT_EQ(got, std::u16string(c.expected)) << "format " << utf8(c.format) << " gave [" << utf8(got) << "]";
        EXPECT_EQ(ok, c.ok) << "format " << utf8(c.format);
        gs_free(&s);
    }
}

TEST(Format, ArgumentsAreTakenInOrderAndAppended) {
    GrowString s{};
    gs_format(&s, u"> ");
    // An argument taken with the wrong size would spoil those after it, so several kinds are mixed
    // in one call. The "> " from the first call must stay in front, since formatting appends.
    EXPECT_TRUE(gs_format(&s, u"%s:%d:%c:%u:%-3s|%5ld%%", u"file", -12, u'z', 7, u"e", 99));
    EXPECT_EQ(text_of(&s), u"> file:-12:z:7:e  |   99%");
    gs_free(&s);
}

TEST(Format, LongOutputGrowsTheString) {
    GrowString s{};
    EXPECT_TRUE(gs_format(&s, u"%100s|%-100d|", u"x", 5));
    std::u16string got = text_of(&s);
    // 100 + 1 + 100 + 1 characters. The x stands at index 99 after 99 spaces, and the 5 at index
    // 101 with its padding behind it.
    ASSERT_EQ(got.size(), 202u);
    EXPECT_EQ(got.substr(99, 2), u"x|");
    EXPECT_EQ(got.substr(101, 2), u"5 ");
    EXPECT_EQ(got.back(), u'|');
    gs_free(&s);
}

std::u16string unread_keys(const KeyFifo *q) {
    std::u16string out;
    for (uint32_t k = q->read_pos; k < q->length; ++k) out += static_cast<char16_t>(q->keys[k]);
    return out;
}

TEST(Format, StuffInputAppendsToTheInputQueue) {
    kf_clear(&input_queue);
    EXPECT_TRUE(stuff_input(u"%dx", 3));
    EXPECT_TRUE(stuff_input(u"%s", u"dd"));
    EXPECT_EQ(unread_keys(&input_queue), u"3xdd");
    EXPECT_FALSE(stuff_input(runtime_format(u"%y")));
    EXPECT_EQ(unread_keys(&input_queue), u"3xdd");
    kf_clear(&input_queue);
}

// Each conversion at the ends of its argument type, through the checked
// front end with literal formats.
TEST(Format, ExtremeValuesOfEveryConversion) {
    GrowString s{};
    EXPECT_TRUE(gs_format(&s, u"%d|%d|%ld|%ld|", INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX));
    EXPECT_TRUE(gs_format(&s, u"%u|%u|%lu|%u|", INT32_MIN, INT32_MAX, -1, 0));
    EXPECT_TRUE(gs_format(&s, u"%012d|%-12d|%.11d|", INT32_MIN, INT32_MIN, INT32_MAX));
    EXPECT_TRUE(gs_format(&s, u"%c%c%c|", char16_t{0xFFFF}, u'a', 0x41));
    EXPECT_EQ(text_of(&s), u"-2147483648|2147483647|-2147483648|2147483647|"
                           u"2147483648|2147483647|4294967295|0|"
                           u"-02147483648|-2147483648 |02147483647|"
                           u"\uFFFFaA|");
    gs_free(&s);
}

// A format chosen at run time is not checked where it is compiled: a
// conversion without its argument, or with one of the other kind, is a
// format error that keeps the text before it.
TEST(Format, RuntimeFormatRefusesMissingAndMismatchedArguments) {
    struct Case {
        const char16_t *format;
        const char16_t *expected;
    };
    const Case cases[] = {
        {u"a%db%d", u"a7b"},
        {u"a%sb", u"a"},
        {u"a%d%sb", u"a7"},
        {u"a%c%c", u"a\a"},
    };
    for (const Case &c : cases) {
        GrowString s{};
        EXPECT_FALSE(gs_format(&s, runtime_format(c.format), 7)) << utf8(c.format);
        EXPECT_EQ(text_of(&s), std::u16string(c.expected)) << utf8(c.format);
        gs_free(&s);
    }
}

// What cannot build is checked here by the same tests the compiler applies:
// an argument type with no conversion (a long passed for %ld was the old
// mistake), and a literal format that does not fit its arguments.  A call
// such as gs_format(&s, u"%ld", 5L) or gs_format(&s, u"%s", 5) fails to
// compile.
template <typename T> constexpr bool formattable = requires(T value) { format_arg(value); };
static_assert(formattable<int32_t> && formattable<char16_t> && formattable<const char16_t *> &&
              formattable<char16_t *>);
static_assert(!formattable<long> && !formattable<int64_t> && !formattable<uint32_t> && !formattable<size_t> &&
              !formattable<bool> && !formattable<char> && !formattable<const char *>);

constexpr FormatKind NUMBER_TEXT[] = {FORMAT_NUMBER, FORMAT_TEXT};
static_assert(format_fits(u"%5ld %-3.2s %%", NUMBER_TEXT, 2));
static_assert(format_fits(u"100%%", NUMBER_TEXT, 0));
static_assert(!format_fits(u"%s %d", NUMBER_TEXT, 2)); // kinds swapped
static_assert(!format_fits(u"%d", NUMBER_TEXT, 2));    // an argument left over
static_assert(!format_fits(u"%d %s %d", NUMBER_TEXT, 2));
static_assert(!format_fits(u"%ls", NUMBER_TEXT + 1, 1));
static_assert(!format_fits(u"%-05d", NUMBER_TEXT, 1));
static_assert(!format_fits(u"%", NUMBER_TEXT, 0));

} // namespace

namespace {

// Appending a run at once leaves the text and the storage that appending its
// characters one by one would.
TEST(GrowStringAppend, ARunIsStoredAsItsCharactersOneByOne) {
    const std::vector<std::vector<size_t>> cases = {{1}, {64}, {65}, {63, 1, 1}, {200, 3}, {0, 5}};
    for (const auto &pieces : cases) {
        GrowString bulk{}, single{};
        std::u16string all;
        for (size_t n : pieces) {
            std::u16string piece(n, u'a');
            for (size_t i = 0; i < n; ++i) piece[i] = static_cast<char16_t>(u'a' + (all.size() + i) % 26);
            ASSERT_TRUE(gs_append(&bulk, piece.data(), n));
            for (char16_t c : piece) ASSERT_TRUE(gs_putc(&single, c));
            all += piece;
        }
        EXPECT_EQ(bulk.length, single.length);
        EXPECT_EQ(bulk.capacity, single.capacity) << pieces.size();
        EXPECT_EQ(std::u16string(gs_text(&bulk)), all);
        gs_free(&bulk);
        gs_free(&single);
    }
}

} // namespace
