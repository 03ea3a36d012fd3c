// Lines, buffers and positions, the memory reserve, and word splitting.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/startup.h"
#include "display/message.h"
#include "params/params.h"
#include "tests/harness/memconsole.h"
#include "tests/unit/window_fixture.h"
#include "text/marks.h"
#include "text/model.h"
#include "text/records.h"
#include "undo/undo.h"

namespace {

// Line records that the heap cannot take back (their chunks hold lines in
// use) are set aside while a test runs, so that no record is spare, and come
// back after it.
Line *set_aside = nullptr;

void restore_pool() {
    while (set_aside) {
        Line *l = set_aside;
        set_aside = line_next(l);
        hand_back_record(l);
    }
}

void drain_pools() {
    while (release_spare_records()) {
    }
    restore_pool();
    while (spare_records() > 0) {
        Line *l = take_spare_record();
        l->link_next = record_id(set_aside);
        set_aside = l;
    }
    while (change_pool) {
        ChangeRecord *r = change_pool;
        change_pool = r->next;
        free_mem(r);
    }
}

// Keeps a hook installed for one scope, and takes it out even when a failed ASSERT returns early.
// The destructor sets null rather than the previous hook, so two of these must not be nested.
struct HeapFailure {
    explicit HeapFailure(bool (*hook)(size_t)) { heap_should_fail = hook; }
    ~HeapFailure() { heap_should_fail = nullptr; }
};

bool always_fail(size_t) { return true; }

class Model : public ::testing::Test {
  protected:
    void SetUp() override { reset_editor_state(); }
    void TearDown() override {
        reset_editor_state();
        restore_pool();
    }
};

TEST_F(Model, NewBufferHoldsOneEmptyLineBetweenSentinels) {
    Buffer *b = new_buffer();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->first, line_next(b->head));
    EXPECT_EQ(line_next(b->first), b->tail);
    EXPECT_EQ(last_line(b), b->first);
    EXPECT_EQ(line_prev(b->first), b->head);
    EXPECT_EQ(line_prev(b->head), nullptr);
    EXPECT_EQ(line_next(b->tail), nullptr);
    EXPECT_EQ(line_number(b->head), 0u);
    EXPECT_EQ(line_number(b->first), 1u);
    EXPECT_EQ(line_number(b->tail), TAIL_NUMBER);
    for (Line *l : {b->head, b->first, b->tail}) {
        EXPECT_EQ(line_capacity(l), 1);
        EXPECT_EQ(l->text[0], 0);
    }
    EXPECT_TRUE(buffer_is_empty(b));
    EXPECT_TRUE(buffer_one_line(b));
    EXPECT_EQ(b->filename, nullptr);
    EXPECT_EQ(b->preserve_name, nullptr);
    EXPECT_EQ(b->flags, 0u);
    EXPECT_EQ(b->nwindows, 0);
    EXPECT_EQ(b->nlevels, 0);
    EXPECT_EQ(b->changes, nullptr);
    EXPECT_EQ(b->context_set, 0u);
    for (const Mark &m : b->marks) EXPECT_EQ(m.name, 0);
    for (uint32_t n : {0u, 1u, 2u, TAIL_NUMBER}) EXPECT_EQ(line_at(b, n), b->first) << n;
    free_buffer(b);
}

// An empty buffer is one line without text. A buffer of two empty lines has no characters either,
// yet counts as neither empty nor one line.
TEST_F(Model, BufferOneLineAndEmptyDiffer) {
    Buffer *one = make_buffer({u"x"});
    Buffer *two = make_buffer({u"", u""});
    EXPECT_TRUE(buffer_one_line(one));
    EXPECT_FALSE(buffer_is_empty(one));
    EXPECT_FALSE(buffer_one_line(two));
    EXPECT_FALSE(buffer_is_empty(two));
    free_buffer(one);
    free_buffer(two);
}

TEST_F(Model, EditOffMakesBuffersNotEditable) {
    params[P_EDIT].value = 0;
    Buffer *b = new_buffer();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->flags & BUF_NOEDIT);
    params[P_EDIT].value = 1;
    // BUF_MODIFIED joins the BUF_NOEDIT already set, so the check below shows that clear_buffer
    // drops both and works out the edit flag again from the parameter's present value.
    b->flags |= BUF_MODIFIED;
    ASSERT_TRUE(clear_buffer(b));
    EXPECT_EQ(b->flags, 0u);
    free_buffer(b);
}

TEST_F(Model, ClearBufferEmptiesItAndForgetsMarks) {
    Buffer *b = make_buffer({u"one", u"two", u"three"});
    b->marks[0] = Mark{u'a', {line_next(b->first), 1}};
    b->context_mark = Position{b->first, 0};
    b->context_set = 1;
    ASSERT_TRUE(clear_buffer(b));
    EXPECT_TRUE(buffer_is_empty(b));
    EXPECT_EQ(line_number(b->tail), TAIL_NUMBER);
    EXPECT_EQ(b->marks[0].name, 0);
    EXPECT_EQ(b->context_set, 0u);
    free_buffer(b);
}

TEST_F(Model, ClearBufferThatCannotMakeLinesKeepsTheText) {
    Buffer *b = make_buffer({u"one", u"two"});
    // With a line left in the pool, clear_buffer could get its new line in spite of the refusing
    // heap.
    drain_pools();
    {
        // The inner scope removes the hook before the text is checked and the buffer freed.
        HeapFailure failing(always_fail);
        EXPECT_FALSE(clear_buffer(b));
    }
    ASSERT_EQ(line_at(b, 2)->text, std::u16string(u"two"));
    EXPECT_EQ(std::u16string(b->first->text), u"one");
    free_buffer(b);
}

TEST_F(Model, LineAtClampsToRealLines) {
    Buffer *b = make_buffer({u"1", u"2", u"3", u"4", u"5"});
    struct Case {
        uint32_t n;
        const char16_t *text;
    };
    const Case cases[] = {{0, u"1"}, {1, u"1"}, {2, u"2"}, {5, u"5"}, {6, u"5"}, {1000, u"5"}, {TAIL_NUMBER, u"5"}};
    for (const Case &c : cases) EXPECT_EQ(std::u16string(line_at(b, c.n)->text), c.text) << c.n;
    free_buffer(b);
}

TEST_F(Model, LineDistanceCountsBothEndsAndIsSigned) {
    Buffer *b = make_buffer({u"1", u"2", u"3", u"4", u"5"});
    struct Case {
        uint32_t a, b;
        int32_t distance;
    };
    const Case cases[] = {{1, 1, 1}, {1, 3, 3}, {3, 1, -3}, {2, 5, 4}, {5, 2, -4}, {5, 5, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(line_distance(line_at(b, c.a), line_at(b, c.b)), c.distance) << c.a << " to " << c.b;
    free_buffer(b);
}

struct StepCase {
    uint32_t line;
    int32_t index;
    CharStep code;
    uint32_t to_line;
    int32_t to_index;
};

// One step from each case's position: what the step answers and where it ends.
template <size_t N> void expect_steps(Buffer *b, CharStep (*step)(Position *), const StepCase (&cases)[N]) {
    for (const StepCase &c : cases) {
        Position p{line_at(b, c.line), c.index};
        EXPECT_EQ(step(&p), c.code) << c.line << "," << c.index;
        EXPECT_EQ(line_number(p.line), c.to_line) << c.line << "," << c.index;
        EXPECT_EQ(p.index, c.to_index) << c.line << "," << c.index;
    }
}

TEST_F(Model, NextCharReportsLineEndsAndBufferEnd) {
    Buffer *b = make_buffer({u"ab", u"", u"c"});
    const StepCase cases[] = {
        {1, 0, STEP_IN_LINE, 1, 1},     // within the line
        {1, 1, STEP_LINE_END, 1, 2},    // onto the terminator
        {1, 2, STEP_OTHER_LINE, 2, 0},  // to the next line
        {2, 0, STEP_OTHER_LINE, 3, 0},  // an empty line is all terminator
        {3, 0, STEP_LINE_END, 3, 1},    // last character of the last line
        {3, 1, STEP_BUFFER_EDGE, 3, 1}, // the end of the buffer: nothing moves
    };
    expect_steps(b, next_char, cases);
    free_buffer(b);
}

TEST_F(Model, PrevCharReportsLineStartsAndBufferStart) {
    Buffer *b = make_buffer({u"ab", u"", u"c", u"four", u"five"});
    const StepCase cases[] = {
        {1, 1, STEP_IN_LINE, 1, 0},     // within the line
        {1, 2, STEP_IN_LINE, 1, 1},     // from the terminator
        {1, 0, STEP_BUFFER_EDGE, 1, 0}, // the start of the buffer: nothing moves
        {2, 0, STEP_OTHER_LINE, 1, 2},  // to the terminator of the line before
        {3, 0, STEP_OTHER_LINE, 2, 0},  // onto an empty line
        {5, 0, STEP_OTHER_LINE, 4, 4},  // to the end of line 4
    };
    expect_steps(b, prev_char, cases);
    free_buffer(b);
}

TEST_F(Model, PositionsOrderByLineNumberThenIndex) {
    Buffer *b = make_buffer({u"abc", u"def"});
    Position l1a{b->first, 0}, l1c{b->first, 2}, l2a{line_next(b->first), 0}, tail{b->tail, 0};
    EXPECT_FALSE(position_before(&l1a, &l1a));
    EXPECT_TRUE(position_before(&l1a, &l1c));
    EXPECT_FALSE(position_before(&l1c, &l1a));
    EXPECT_TRUE(position_before(&l1c, &l2a));
    EXPECT_FALSE(position_before(&l2a, &l1c));
    EXPECT_TRUE(position_before(&l2a, &tail));
    EXPECT_FALSE(position_before(&tail, &l2a));
    swap_positions(&l1c, &l2a);
    EXPECT_EQ(l1c.line, line_next(b->first));
    EXPECT_EQ(l1c.index, 0);
    EXPECT_EQ(l2a.line, b->first);
    EXPECT_EQ(l2a.index, 2);
    free_buffer(b);
}

TEST_F(Model, GrowLineMakesRoomForWhatIsAskedAndKeepsTheText) {
    struct Case {
        int32_t capacity;
        const char16_t *text;
        int32_t extra;
    } cases[] = {{0, u"", 5}, {16, u"abc", 12}, {16, u"abc", 13}, {4, u"abc", 1000}, {8, u"x", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(utf8(c.text) + " +" + std::to_string(c.extra));
        Line *l = new_line(c.capacity);
        ASSERT_NE(l, nullptr);
        wstr_copy(l->text, c.text);
        int32_t length = static_cast<int32_t>(wstr_len(c.text));
        ASSERT_TRUE(grow_line(l, c.extra));
        EXPECT_EQ(std::u16string(l->text), c.text);
        ASSERT_GE(line_capacity(l), length + c.extra + 1);
        // The room is the line's own: the sanitizers see any write past it.
        for (int32_t i = length; i < length + c.extra; ++i) l->text[i] = u'z';
        l->text[length + c.extra] = 0;
        EXPECT_EQ(std::u16string(l->text), c.text + std::u16string(static_cast<size_t>(c.extra), u'z'));
        free_lines(l);
    }
}

TEST_F(Model, GrowLineThatFailsKeepsTheOldText) {
    Line *l = new_line(4);
    wstr_copy(l->text, u"abc");
    char16_t *text = l->text;
    drain_pools();
    {
        HeapFailure failing(always_fail);
        EXPECT_FALSE(grow_line(l, 1));
    }
    EXPECT_EQ(l->text, text);
    EXPECT_EQ(line_capacity(l), 4);
    EXPECT_EQ(std::u16string(l->text), u"abc");
    free_lines(l);
}

bool refuse_record_chunks(size_t bytes) { return bytes == RECORD_CHUNK_BYTES; }

TEST_F(Model, FreedLinesAreMadeAgainWhenTheHeapHasNoMoreRecords) {
    drain_pools();
    LineChain freed = {};
    for (int i = 0; i < 3; ++i) chain_append(&freed, new_line(1));
    // Lines until no spare record is left: the next one needs new memory.
    LineChain kept = {};
    while (spare_records() > 0) chain_append(&kept, new_line(1));
    {
        HeapFailure refused(refuse_record_chunks);
        free_lines(freed.first);
        Line *again[4];
        for (Line *&l : again) l = new_line(1);
        // Three records were freed: the fourth line finds none.
        for (int i = 0; i < 3; ++i) ASSERT_NE(again[i], nullptr) << i;
        EXPECT_EQ(again[3], nullptr);
        for (int i = 0; i < 3; ++i) chain_append(&kept, again[i]);
    }
    free_lines(kept.first);
    // Every record is spare again: the heap can have their memory back.
    EXPECT_TRUE(release_spare_records());
}

TEST_F(Model, RecordNumbersNameTheirRecords) {
    drain_pools();
    LineChain chain = {};
    for (int i = 0; i < 3; ++i) chain_append(&chain, new_line(1));
    for (Line *l = chain.first; l; l = line_next(l)) EXPECT_EQ(record_line(record_id(l)), l);
    EXPECT_EQ(record_line(NO_LINE), nullptr);
    EXPECT_EQ(record_id(nullptr), NO_LINE);
    free_lines(chain.first);
}

TEST_F(Model, FreedChangeRecordsAreMadeAgainWhenTheHeapRefuses) {
    drain_pools();
    ChangeRecord *r = new_change();
    ASSERT_NE(r, nullptr);
    r->type = CHANGE_TEXT;
    free_change(r);
    free_change(nullptr);
    ChangeRecord *again;
    {
        HeapFailure failing(always_fail);
        again = new_change();
    }
    ASSERT_NE(again, nullptr);
    // A record made again starts as blank as a new one.
    EXPECT_EQ(again->type, ChangeRecord{}.type);
    free_change(again);
}

// The heap refuses requests of one size, a given number of times.
constexpr size_t REFUSED_SIZE = 12346; // a line text can ask for it
int refusals;

bool refuse_one_size(size_t bytes) { return bytes == REFUSED_SIZE && refusals-- > 0; }

void fill_pools(int line_chunks, int changes) {
    drain_pools();
    for (int i = 0; i < line_chunks; ++i) refill_line_pool();
    std::vector<ChangeRecord *> made;
    for (int i = 0; i < changes; ++i) made.push_back(new_change());
    for (ChangeRecord *r : made) free_change(r);
}

// An editor's window, to see what the user is told when memory runs short.
class ShortMemory : public WindowTest {
  protected:
    void SetUp() override {
        open_screen(6, 40);
        show(make_buffer({u"one"}));
        show_message(window, u"ready");
    }
    void TearDown() override {
        heap_should_fail = nullptr;
        restore_pool();
        WindowTest::TearDown();
    }

    // Asks for a block while the heap refuses it the given number of times.
    bool alloc_refused(int times) {
        refusals = times;
        void *block;
        {
            HeapFailure failing(refuse_one_size);
            block = alloc_mem(REFUSED_SIZE);
        }
        free_mem(block);
        return block != nullptr;
    }
};

TEST_F(ShortMemory, TheReserveCoversAShortageUnseen) {
    for (const auto &[lines, changes] : std::vector<std::pair<int, int>>{{1, 0}, {0, 1}, {2, 2}}) {
        SCOPED_TRACE(std::to_string(lines) + " chunks, " + std::to_string(changes) + " changes");
        fill_pools(lines, changes);
        int beeps = mem_screen->beeps;
        EXPECT_TRUE(alloc_refused(1));
        EXPECT_EQ(status(), "ready");
        EXPECT_EQ(mem_screen->beeps, beeps);
    }
}

TEST_F(ShortMemory, ACoveredShortageLeavesTheRestOfTheReserveForTheNext) {
    fill_pools(3, 1);
    for (int shortage = 0; shortage < 2; ++shortage) EXPECT_TRUE(alloc_refused(1)) << shortage;
    EXPECT_EQ(status(), "ready");
}

TEST_F(ShortMemory, AShortageLongerThanTheReserveIsReportedWithTheWholeReserveGiven) {
    fill_pools(2, 2);
    int beeps = mem_screen->beeps;
    EXPECT_FALSE(alloc_refused(1000));
    EXPECT_EQ(status(), "Not enough memory!");
    EXPECT_EQ(mem_screen->beeps, beeps + 1);
    EXPECT_EQ(spare_records(), 0u);
    EXPECT_EQ(change_pool, nullptr);
    // Once the heap gives again, so does the editor.
    EXPECT_TRUE(alloc_refused(0));
}

// Runs in a child with a real window, so that the message can be seen on its
// status row; the child's stderr shows what the user would have seen.
void report_exhausted_heap() {
    mem_screen_reset(mem_screen, 10, 40);
    char16_t name[] = u"qom";
    char16_t *argv[] = {name, nullptr};
    editor_start(1, argv);
    // The status row already holds a text, so the error has to replace it to be seen.
    show_message(current_window, u"ready");
    // The pools are emptied only after the start, which may itself leave records in them.
    drain_pools();
    heap_should_fail = always_fail;
    Line *l = new_line(0);
    // The heap works again before the screen is flushed and printed, so that only new_line meets
    // the failure.
    heap_should_fail = nullptr;
    ConsoleFlush();
    std::fprintf(stderr, "line=%s beeps=%d\n", l ? "made" : "null", mem_screen->beeps);
    for (int r = 0; r < mem_screen->height; ++r) std::fprintf(stderr, "row|%s|\n", mem_row(mem_screen, r).c_str());
    // EXPECT_EXIT needs the child to exit by itself; a plain return would fail the death test.
    std::exit(0);
}

TEST(ModelDeathTest, ExhaustedHeapWithEmptyPoolsReportsNotEnoughMemory) {
    // This style runs the test binary afresh for the child, so the child does not inherit state
    // from earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(report_exhausted_heap(), ::testing::ExitedWithCode(0),
                "line=null beeps=1\n(.|\n)*row\\|Not enough memory!\\|");
}

TEST_F(ShortMemory, ExhaustedHeapWithPooledLinesStillMakesALine) {
    fill_pools(5, 0);
    refusals = 3;
    // The record comes from the pool; its text is refused until records have
    // been given back.
    Line *l;
    {
        HeapFailure failing(refuse_one_size);
        l = new_line(static_cast<int32_t>((REFUSED_SIZE - line_text_bytes(0)) / sizeof(char16_t)));
    }
    ASSERT_NE(l, nullptr);
    wstr_copy(l->text, u"made");
    EXPECT_EQ(std::u16string(l->text), u"made");
    EXPECT_EQ(status(), "ready");
    free_lines(l);
}

struct SplitCase {
    const char16_t *text;
    const char16_t *delimiters;
    std::vector<std::u16string> words;
};

// A run of delimiters makes no empty words. A backslash before a delimiter is dropped and keeps
// the delimiter in the word; before another character, or at the end, it stays as an ordinary
// character.
TEST(SplitWords, SplitsAtDelimitersAndHonoursBackslashes) {
    const SplitCase cases[] = {
        {u"a b", u" \t", {u"a", u"b"}},
        {u"  a\t\tb  ", u" \t", {u"a", u"b"}},
        {u"a\\ b c", u" \t", {u"a b", u"c"}},
        {u"a\\b c\\", u" ", {u"a\\b", u"c\\"}},
        {u"\\ lead", u" ", {u" lead"}},
        {u"   ", u" \t", {}},
        {u"", u" ", {}},
        {u"x,y,,z", u",", {u"x", u"y", u"z"}},
        {u"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17",
         u" ",
         {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10", u"11", u"12", u"13", u"14", u"15", u"16",
          u"17"}},
    };
    for (const SplitCase &c : cases) {
        // split_words takes writable text, so it gets a copy and the table's literals stay
        // untouched.
        std::u16string storage = c.text;
        // Starting from a value that is not null proves that split_words itself stores null when
        // it finds no words.
        char16_t **words = reinterpret_cast<char16_t **>(1);
        int count = split_words(storage.data(), c.delimiters, &words);
        ASSERT_EQ(count, static_cast<int>(c.words.size())) << "case " << (&c - cases);
        if (count == 0) {
            EXPECT_EQ(words, nullptr);
            continue;
        }
        for (int i = 0; i < count; ++i) EXPECT_EQ(std::u16string(words[i]), c.words[i]) << "case " << (&c - cases);
        // The array ends with a null after the last word, so it can be walked without the count.
        EXPECT_EQ(words[count], nullptr);
        free_mem(words);
    }
}

TEST(SplitWords, NullTextGivesNoWords) {
    char16_t **words = reinterpret_cast<char16_t **>(1);
    EXPECT_EQ(split_words(nullptr, u" ", &words), 0);
    EXPECT_EQ(words, nullptr);
}

TEST_F(Model, ContextMarkCopiesTheCursor) {
    Buffer *b = make_buffer({u"one", u"two"});
    Position cursor{};
    Window w{};
    w.cursor = &cursor;
    w.buffer = b;
    EXPECT_EQ(set_cursor(&w, line_next(b->first), 2), 2);
    EXPECT_EQ(w.moved, 1u);
    set_context_mark(&w);
    EXPECT_EQ(b->context_set, 1u);
    EXPECT_EQ(b->context_mark.line, line_next(b->first));
    EXPECT_EQ(b->context_mark.index, 2);
    // The mark is a copy: moving the cursor leaves it.
    set_cursor(&w, b->first, 0);
    EXPECT_EQ(b->context_mark.line, line_next(b->first));
    free_buffer(b);
}

} // namespace
