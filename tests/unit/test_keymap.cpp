// The key mapper between typed keys and the keys the input states receive.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/input.h"
#include "core/startup.h"
#include "display/message.h"
#include "params/params.h"
#include "tests/harness/memconsole.h"
#include "text/growstring.h"
#include "text/model.h"

// A freshly started editor in a child process (test_dispatch.cpp).
struct EditorChild {
    std::string log;
    std::string ended;
};
EditorChild run_in_editor(const std::function<std::string()> &body, int rows = 12, int columns = 60);

namespace {

using MapList = std::vector<std::pair<std::u16string, std::u16string>>;

class Keymap : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset() {
        reset_editor_state();
        param_store(P_REMAP, 0);
    }

    static void add(const MapList &maps, bool insert = false) {
        for (const auto &[lhs, rhs] : maps)
            map_add(insert ? &insert_maps : &command_maps, lhs.c_str(), rhs.c_str(), false);
    }

    static void type(const std::u16string &keys) {
        for (char16_t k : keys) feed_key(k);
    }

    // What the input state's handler would receive, in order.
    static std::u16string delivered() {
        std::u16string out;
        for (int32_t k = next_input_key(); k >= 0; k = next_input_key()) out += static_cast<char16_t>(k);
        return out;
    }

    static std::vector<std::u16string> lhs_order(MapEntry *list) {
        std::vector<std::u16string> out;
        for (MapEntry *e = list; e; e = e->next) out.emplace_back(e->lhs);
        return out;
    }
};

struct MapCase {
    const char *what;
    MapList maps;
    bool remap;
    std::u16string keys;
    std::u16string expected;
    bool pending; // a prefix is still held after the keys
};

const MapCase map_cases[] = {
    {"no mappings pass keys through", {}, false, u"hello", u"hello", false},
    {"whole lhs replaced", {{u"ab", u"X"}}, false, u"ab", u"X", false},
    {"prefix held back", {{u"ab", u"X"}}, false, u"a", u"", true},
    {"mismatch releases the prefix and the key", {{u"ab", u"X"}}, false, u"ac", u"ac", false},
    {"key after a failed prefix is not a new start", {{u"ab", u"X"}, {u"c", u"Z"}}, false, u"ac", u"ac", false},
    {"key after a replacement starts anew", {{u"ab", u"X"}, {u"c", u"Z"}}, false, u"abc", u"XZ", false},
    {"shared prefix, first of two", {{u"abc", u"1"}, {u"abd", u"2"}}, false, u"abc", u"1", false},
    {"shared prefix, second of two", {{u"abc", u"1"}, {u"abd", u"2"}}, false, u"abd", u"2", false},
    {"shared prefix, neither", {{u"abc", u"1"}, {u"abd", u"2"}}, false, u"abx", u"abx", false},
    {"walk stops at the end of the shared prefix", {{u"ab", u"1"}, {u"bx", u"2"}}, false, u"ax", u"ax", false},
    {"later entry found past unrelated ones",
     {{u"aa", u"1"}, {u"ab", u"2"}, {u"b", u"3"}},
     false,
     u"bab",
     u"32",
     false},
    {"rhs not mapped again without remap", {{u"a", u"b"}, {u"b", u"c"}}, false, u"a", u"b", false},
    {"rhs mapped again with remap", {{u"a", u"b"}, {u"b", u"c"}}, true, u"a", u"c", false},
    {"remapped rhs may start a prefix", {{u"a", u"xb"}, {u"bc", u"Y"}}, true, u"ac", u"xY", false},
    {"empty rhs swallows the lhs", {{u"q", u""}}, false, u"aqb", u"ab", false},
    {"special keys map like characters", {{u"\xD004", u"k"}}, false, u"\xD004j", u"kj", false},
};

TEST_F(Keymap, TypedKeysThroughTheMapper) {
    for (const MapCase &c : map_cases) {
        SCOPED_TRACE(c.what);
        reset();
        add(c.maps);
        param_store(P_REMAP, c.remap ? 1 : 0);
        type(c.keys);
        EXPECT_EQ(delivered(), c.expected);
        EXPECT_EQ(map_pending(), c.pending);
    }
}

TEST_F(Keymap, TimeoutReleasesTheHeldPrefixUnmapped) {
    add({{u"abc", u"X"}, {u"b", u"never"}});
    type(u"ab");
    EXPECT_TRUE(map_pending());
    EXPECT_EQ(delivered(), u"");
    map_timeout();
    EXPECT_FALSE(map_pending());
    EXPECT_EQ(delivered(), u"ab");
    // The next key starts a fresh match.
    type(u"abc");
    EXPECT_EQ(delivered(), u"X");
    // Nothing held: a time-out changes nothing.
    map_timeout();
    EXPECT_EQ(next_input_key(), -1);
}

TEST_F(Keymap, MappingAgainReplacesTheRhs) {
    add({{u"b", u"1"}, {u"a", u"2"}, {u"c", u"3"}});
    add({{u"a", u"A"}, {u"b", u"B"}, {u"c", u"C"}});
    EXPECT_EQ(lhs_order(command_maps), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    type(u"abc");
    EXPECT_EQ(delivered(), u"ABC");
}

TEST_F(Keymap, ListKeptSortedWithSharedPrefixes) {
    add({{u"abd", u"2"}, {u"b", u"3"}, {u"abc", u"1"}, {u"a", u"0"}, {u"\xD004", u"4"}, {u"Z", u"5"}});
    EXPECT_EQ(lhs_order(command_maps), (std::vector<std::u16string>{u"Z", u"a", u"abc", u"abd", u"b", u"\xD004"}));
    std::vector<uint32_t> common;
    for (MapEntry *e = command_maps; e; e = e->next) common.push_back(e->common);
    EXPECT_EQ(common, (std::vector<uint32_t>{0, 1, 2, 0, 0, 0}));
}

TEST_F(Keymap, UnmapRemovesOnlyTheNamedMappings) {
    add({{u"abc", u"1"}, {u"abd", u"2"}, {u"abe", u"3"}, {u"x", u"4"}});
    char16_t w1[] = u"abd", w2[] = u"x", w3[] = u"nothing";
    char16_t *words[] = {w1, w2, w3};
    unmap_command(3, words, false, false);
    EXPECT_EQ(lhs_order(command_maps), (std::vector<std::u16string>{u"abc", u"abe"}));
    // The shared prefix was recomputed across the gap.
    EXPECT_EQ(command_maps->common, 2u);
    type(u"abeabdx");
    EXPECT_EQ(delivered(), u"3abdx");
    // Removing the head.
    map_remove(&command_maps, u"abc");
    EXPECT_EQ(lhs_order(command_maps), (std::vector<std::u16string>{u"abe"}));
}

TEST_F(Keymap, MapCommandAddsToTheListOfItsMode) {
    char16_t lhs[] = u"jj", rhs[] = u"\x1b";
    char16_t *words[] = {lhs, rhs};
    map_command(2, words, true, false);
    EXPECT_EQ(command_maps, nullptr);
    ASSERT_NE(insert_maps, nullptr);
    char16_t l2[] = u"K", r2[] = u"dd";
    char16_t *words2[] = {l2, r2};
    map_command(2, words2, false, false);
    EXPECT_EQ(lhs_order(command_maps), (std::vector<std::u16string>{u"K"}));
    // Empty lhs and wrong word counts add nothing.
    char16_t empty[] = u"";
    char16_t *bad[] = {empty, r2};
    map_command(2, bad, false, false);
    map_command(1, words2, false, false);
    map_command(3, words2, false, false);
    EXPECT_EQ(lhs_order(command_maps), (std::vector<std::u16string>{u"K"}));
}

struct StateCase {
    InputState state;
    const char16_t *expected;
};

TEST_F(Keymap, EachStateUsesItsOwnListOrNone) {
    add({{u"ab", u"N"}});
    add({{u"ab", u"I"}}, true);
    const StateCase cases[] = {
        {STATE_NORMAL, u"N"},   {STATE_INSERT, u"I"},   {STATE_REPLACE, u"I"},
        {STATE_CMDLINE, u"ab"}, {STATE_DISPLAY, u"ab"},
    };
    for (const StateCase &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        input_state = c.state;
        type(u"ab");
        EXPECT_FALSE(map_pending());
        EXPECT_EQ(delivered(), c.expected);
    }
}

TEST_F(Keymap, StateAtTheFirstKeyDecidesTheMatch) {
    add({{u"ab", u"N"}});
    type(u"a");
    input_state = STATE_CMDLINE;
    type(u"b");
    EXPECT_EQ(delivered(), u"N");
    type(u"ab");
    EXPECT_EQ(delivered(), u"ab");
}

TEST_F(Keymap, StuffedInputIsNotMapped) {
    add({{u"a", u"X"}});
    stuff_input(u"%s", u"aa");
    EXPECT_EQ(delivered(), u"aa");
}

TEST_F(Keymap, UnmappingAHeldPrefixReleasesIt) {
    add({{u"ab", u"X"}});
    type(u"a");
    map_remove(&command_maps, u"ab");
    EXPECT_FALSE(map_pending());
    type(u"b");
    EXPECT_EQ(delivered(), u"ab");
}

std::string status_row() { return mem_row(mem_screen, current_window->last_row); }

TEST(KeymapCommands, ErrorsShownOnlyWhenReporting) {
    EditorChild child = run_in_editor([] {
        char16_t a[] = u"a", b[] = u"b", c[] = u"c", empty[] = u"";
        char16_t *one[] = {a};
        char16_t *three[] = {a, b, c};
        char16_t *no_lhs[] = {empty, b};
        std::string log;
        for (bool report : {true, false}) {
            show_message(current_window, u"-");
            map_command(1, one, false, report);
            log += std::string("[").append(status_row()) + "]";
            show_message(current_window, u"-");
            map_command(3, three, true, report);
            log += std::string("[").append(status_row()) + "]";
            show_message(current_window, u"-");
            map_command(2, no_lhs, false, report);
            log += std::string("[").append(status_row()) + "]";
            show_message(current_window, u"-");
            unmap_command(0, nullptr, false, report);
            log += std::string("[").append(status_row()) + "]\n";
        }
        log += "maps:" + std::to_string(command_maps != nullptr) + std::to_string(insert_maps != nullptr);
        return log;
    });
    EXPECT_EQ(child.log, "[Wrong number of arguments to map][Wrong number of arguments to map]"
                         "[Usage: map lhs rhs][But what do you want me to unmap?]\n"
                         "[-][-][-][-]\n"
                         "maps:00");
}

TEST(KeymapCommands, ListingShowsEachMappingSortedInColumns) {
    EditorChild child = run_in_editor([] {
        map_add(&command_maps, u"b", u"two", false);
        map_add(&command_maps, u"a", u"one", false);
        map_add(&command_maps, u"averyverylonglefthandside", u"long rhs", false);
        map_add(&insert_maps, u"jj", u"insert only", false);
        map_command(0, nullptr, false, true);
        std::string log = "state:" + std::to_string(input_state) + "\n";
        for (int r = 0; r < 4; r++) log += mem_row(mem_screen, r) + "\n";
        return log;
    });
    EXPECT_EQ(child.log, "state:4\n"
                         "a                  one\n"
                         "averyverylonglefth long rhs\n"
                         "b                  two\n"
                         "\n");
}

TEST(KeymapCommands, EndlessRemapIsStoppedWithAMessage) {
    EditorChild child = run_in_editor([] {
        map_add(&command_maps, u"a", u"a", false);
        param_store(P_REMAP, 1);
        feed_key(u'a');
        std::string log = "pending:" + std::to_string(map_pending());
        log += " key:" + std::to_string(next_input_key());
        log += " [" + status_row() + "]";
        // The mapper works again for the next key.
        param_store(P_REMAP, 0);
        feed_key(u'a');
        log += " next:" + std::to_string(next_input_key());
        return log;
    });
    EXPECT_EQ(child.ended, "running");
    EXPECT_EQ(child.log, "pending:0 key:-1 [Recursive mapping] next:97");
}

} // namespace
