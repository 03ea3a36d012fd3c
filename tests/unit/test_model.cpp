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

int pool_length(const Line *pool) {
    int n = 0;
    for (; pool; pool = line_next(pool)) ++n;
    return n;
}

int change_pool_length() {
    int n = 0;
    for (const ChangeRecord *r = change_pool; r; r = r->next) ++n;
    return n;
}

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
    drain_pools();
    {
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
    int code;
    uint32_t to_line;
    int32_t to_index;
};

TEST_F(Model, NextCharReportsLineEndsAndBufferEnd) {
    Buffer *b = make_buffer({u"ab", u"", u"c"});
    const StepCase cases[] = {
        {1, 0, 0, 1, 1},  // within the line
        {1, 1, 2, 1, 2},  // onto the terminator
        {1, 2, 1, 2, 0},  // to the next line
        {2, 0, 1, 3, 0},  // an empty line is all terminator
        {3, 0, 2, 3, 1},  // last character of the last line
        {3, 1, -1, 3, 1}, // the end of the buffer: nothing moves
    };
    for (const StepCase &c : cases) {
        Position p{line_at(b, c.line), c.index};
        EXPECT_EQ(next_char(&p), c.code) << c.line << "," << c.index;
        EXPECT_EQ(line_number(p.line), c.to_line) << c.line << "," << c.index;
        EXPECT_EQ(p.index, c.to_index) << c.line << "," << c.index;
    }
    free_buffer(b);
}

TEST_F(Model, PrevCharReportsLineStartsAndBufferStart) {
    Buffer *b = make_buffer({u"ab", u"", u"c", u"four", u"five"});
    const StepCase cases[] = {
        {1, 1, 0, 1, 0},  // within the line
        {1, 2, 0, 1, 1},  // from the terminator
        {1, 0, -1, 1, 0}, // the start of the buffer: nothing moves
        {2, 0, 1, 1, 2},  // to the terminator of the line before
        {3, 0, 1, 2, 0},  // onto an empty line
        {5, 0, 1, 4, 4},  // to the end of line 4
    };
    for (const StepCase &c : cases) {
        Position p{line_at(b, c.line), c.index};
        EXPECT_EQ(prev_char(&p), c.code) << c.line << "," << c.index;
        EXPECT_EQ(line_number(p.line), c.to_line) << c.line << "," << c.index;
        EXPECT_EQ(p.index, c.to_index) << c.line << "," << c.index;
    }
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

TEST_F(Model, GrowLineAddsTenCharactersOfSlack) {
    Line *l = new_line(0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(line_capacity(l), 1);
    ASSERT_TRUE(grow_line(l, 5));
    EXPECT_EQ(line_capacity(l), 16);
    wstr_copy(l->text, u"abc");
    // Room enough already: nothing changes.
    char16_t *text = l->text;
    ASSERT_TRUE(grow_line(l, 12));
    EXPECT_EQ(l->text, text);
    EXPECT_EQ(line_capacity(l), 16);
    ASSERT_TRUE(grow_line(l, 13));
    EXPECT_EQ(line_capacity(l), 3 + 13 + 11);
    EXPECT_EQ(std::u16string(l->text), u"abc");
    free_lines(l);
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

TEST_F(Model, FreedLinesGoInFrontOfThePool) {
    drain_pools();
    Line *a = new_line(3);
    Line *b = new_line(3);
    Line *c = new_line(3);
    int before = pool_length(line_pool);
    Line *old_pool = line_pool;
    LineChain chain = {};
    for (Line *l : {a, b, c}) chain_append(&chain, l);
    free_lines(a);
    EXPECT_EQ(line_pool, a);
    EXPECT_EQ(line_next(c), old_pool);
    EXPECT_EQ(pool_length(line_pool), before + 3);
    free_lines(nullptr);
    EXPECT_EQ(line_pool, a);
}

bool refuse_record_chunks(size_t bytes) { return bytes == RECORD_CHUNK_BYTES; }

TEST_F(Model, LineRecordsComeAChunkAtATime) {
    drain_pools();
    LineChain made = {};
    for (uint32_t i = 0; i < RECORDS_PER_CHUNK; ++i) chain_append(&made, new_line(1));
    EXPECT_EQ(spare_records(), 0u);
    {
        // The chunk's records are all out: the next line needs another chunk.
        HeapFailure refused(refuse_record_chunks);
        EXPECT_EQ(new_line(1), nullptr);
    }
    free_lines(made.first);
    EXPECT_EQ(spare_records(), RECORDS_PER_CHUNK);
    // Every record of the chunk is spare again: the heap can have it back.
    EXPECT_TRUE(release_spare_records());
    EXPECT_EQ(spare_records(), 0u);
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

TEST_F(Model, NewChangeReusesPooledRecords) {
    drain_pools();
    ChangeRecord *r = new_change();
    ASSERT_NE(r, nullptr);
    r->type = CHANGE_TEXT;
    free_change(r);
    EXPECT_EQ(change_pool, r);
    ChangeRecord *again = new_change();
    EXPECT_EQ(again, r);
    EXPECT_EQ(change_pool, nullptr);
    free_change(again);
    free_change(nullptr);
    EXPECT_EQ(change_pool_length(), 1);
}

// The reserve is given back a chunk of spare line records per retry first,
// then one change record per retry.
struct PoolSizes {
    int lines, changes;
};
std::vector<PoolSizes> attempts;
int refusals;
constexpr size_t REFUSED_SIZE = 12346; // a line text can ask for it

int spare_chunks() { return static_cast<int>(spare_records() / RECORDS_PER_CHUNK); }

bool refuse_one_size(size_t bytes) {
    if (bytes != REFUSED_SIZE) return false;
    attempts.push_back({spare_chunks(), change_pool_length()});
    return refusals-- > 0;
}

void fill_pools(int line_chunks, int changes) {
    drain_pools();
    for (int i = 0; i < line_chunks; ++i) refill_line_pool();
    std::vector<ChangeRecord *> made;
    for (int i = 0; i < changes; ++i) made.push_back(new_change());
    for (ChangeRecord *r : made) free_change(r);
}

TEST_F(Model, AllocMemGivesBackLineRecordsThenChangeRecords) {
    fill_pools(2, 2);
    attempts.clear();
    refusals = 4;
    void *block;
    {
        HeapFailure failing(refuse_one_size);
        block = alloc_mem(REFUSED_SIZE);
    }
    ASSERT_NE(block, nullptr);
    free_mem(block);
    ASSERT_EQ(attempts.size(), 5u);
    const PoolSizes expected[] = {{2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}};
    for (size_t i = 0; i < attempts.size(); ++i) {
        EXPECT_EQ(attempts[i].lines, expected[i].lines) << "attempt " << i;
        EXPECT_EQ(attempts[i].changes, expected[i].changes) << "attempt " << i;
    }
}

TEST_F(Model, AllocMemStopsGivingBackOnceItSucceeds) {
    fill_pools(3, 1);
    attempts.clear();
    refusals = 1;
    void *block;
    {
        HeapFailure failing(refuse_one_size);
        block = alloc_mem(REFUSED_SIZE);
    }
    ASSERT_NE(block, nullptr);
    free_mem(block);
    EXPECT_EQ(spare_chunks(), 2);
    EXPECT_EQ(change_pool_length(), 1);
}

// Runs in a child with a real window, so that the message can be seen on its
// status row; the child's stderr shows what the user would have seen.
void report_exhausted_heap() {
    mem_screen_reset(mem_screen, 10, 40);
    char16_t name[] = u"qom";
    char16_t *argv[] = {name, nullptr};
    editor_start(1, argv);
    show_message(current_window, u"ready");
    drain_pools();
    heap_should_fail = always_fail;
    Line *l = new_line(0);
    heap_should_fail = nullptr;
    ConsoleFlush();
    std::fprintf(stderr, "line=%s beeps=%d\n", l ? "made" : "null", mem_screen->beeps);
    for (int r = 0; r < mem_screen->height; ++r) std::fprintf(stderr, "row|%s|\n", mem_row(mem_screen, r).c_str());
    std::exit(0);
}

TEST(ModelDeathTest, ExhaustedHeapWithEmptyPoolsReportsNotEnoughMemory) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(report_exhausted_heap(), ::testing::ExitedWithCode(0),
                "line=null beeps=1\n(.|\n)*row\\|Not enough memory!\\|");
}

TEST_F(Model, ExhaustedHeapWithPooledLinesStillMakesALine) {
    fill_pools(5, 0);
    refusals = 3;
    attempts.clear();
    HeapFailure failing(refuse_one_size);
    // The record comes from the pool; its text is refused until records have
    // been given back.
    Line *l = new_line(static_cast<int32_t>((REFUSED_SIZE - line_text_bytes(0)) / sizeof(char16_t)));
    heap_should_fail = nullptr;
    ASSERT_NE(l, nullptr);
    // The chunk the line's record came from is not spare: two of the others are left.
    EXPECT_EQ(spare_records(), 2 * RECORDS_PER_CHUNK - 1);
    free_lines(l);
}

struct SplitCase {
    const char16_t *text;
    const char16_t *delimiters;
    std::vector<std::u16string> words;
};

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
        std::u16string storage = c.text;
        char16_t **words = reinterpret_cast<char16_t **>(1);
        int count = split_words(storage.data(), c.delimiters, &words);
        ASSERT_EQ(count, static_cast<int>(c.words.size())) << "case " << (&c - cases);
        if (count == 0) {
            EXPECT_EQ(words, nullptr);
            continue;
        }
        for (int i = 0; i < count; ++i) EXPECT_EQ(std::u16string(words[i]), c.words[i]) << "case " << (&c - cases);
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
