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
#include "tests/harness/keyname.h"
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

// Keys are written in the tests' notation ("ab", "<Up>").
using MapList = std::vector<std::pair<std::string, std::string>>;

// The keys of the notation as a key string, ended by a 0.
std::vector<int32_t> key_string(const std::string &notation) {
    std::vector<int32_t> keys;
    parse_keys(notation, &keys, nullptr);
    keys.push_back(0);
    return keys;
}

std::string notation_of(const int32_t *keys) {
    std::vector<int32_t> out;
    for (; *keys; ++keys) out.push_back(*keys);
    return keys_text(out);
}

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
            map_add(insert ? &insert_maps : &command_maps, key_string(lhs).data(), key_string(rhs).data(), false);
    }

    static void type(const std::string &notation) {
        std::vector<int32_t> keys = key_string(notation);
        keys.pop_back();
        for (int32_t k : keys) feed_key(k);
    }

    // What the input state's handler would receive, in order.
    static std::string delivered() {
        std::vector<int32_t> out;
        for (int32_t k = next_input_key(); k >= 0; k = next_input_key()) out.push_back(k);
        return keys_text(out);
    }

    static std::vector<std::string> lhs_order(MapEntry *list) {
        std::vector<std::string> out;
        for (MapEntry *e = list; e; e = e->next) out.push_back(notation_of(e->lhs));
        return out;
    }
};

struct MapCase {
    const char *what;
    MapList maps;
    bool remap;
    std::string keys;
    std::string expected;
    bool pending; // a prefix is still held after the keys
};

const MapCase map_cases[] = {
    {"no mappings pass keys through", {}, false, "hello", "hello", false},
    {"whole lhs replaced", {{"ab", "X"}}, false, "ab", "X", false},
    {"prefix held back", {{"ab", "X"}}, false, "a", "", true},
    {"mismatch releases the prefix and the key", {{"ab", "X"}}, false, "ac", "ac", false},
    {"key after a failed prefix is not a new start", {{"ab", "X"}, {"c", "Z"}}, false, "ac", "ac", false},
    {"key after a replacement starts anew", {{"ab", "X"}, {"c", "Z"}}, false, "abc", "XZ", false},
    {"shared prefix, first of two", {{"abc", "1"}, {"abd", "2"}}, false, "abc", "1", false},
    {"shared prefix, second of two", {{"abc", "1"}, {"abd", "2"}}, false, "abd", "2", false},
    {"shared prefix, neither", {{"abc", "1"}, {"abd", "2"}}, false, "abx", "abx", false},
    {"walk stops at the end of the shared prefix", {{"ab", "1"}, {"bx", "2"}}, false, "ax", "ax", false},
    {"later entry found past unrelated ones", {{"aa", "1"}, {"ab", "2"}, {"b", "3"}}, false, "bab", "32", false},
    {"rhs not mapped again without remap", {{"a", "b"}, {"b", "c"}}, false, "a", "b", false},
    {"rhs mapped again with remap", {{"a", "b"}, {"b", "c"}}, true, "a", "c", false},
    {"remapped rhs may start a prefix", {{"a", "xb"}, {"bc", "Y"}}, true, "ac", "xY", false},
    {"empty rhs swallows the lhs", {{"q", ""}}, false, "aqb", "ab", false},
    {"special keys map like characters", {{"<Up>", "k"}}, false, "<Up>j", "kj", false},
    {"a Hangul syllable is a character, not a special key",
     {{"<Up>", "k"}},
     false,
     "\xed\x80\x84",
     "\xed\x80\x84",
     false},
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
    add({{"abc", "X"}, {"b", "never"}});
    type("ab");
    EXPECT_TRUE(map_pending());
    EXPECT_EQ(delivered(), "");
    map_timeout();
    EXPECT_FALSE(map_pending());
    EXPECT_EQ(delivered(), "ab");
    // The next key starts a fresh match.
    type("abc");
    EXPECT_EQ(delivered(), "X");
    // Nothing held: a time-out changes nothing.
    map_timeout();
    EXPECT_EQ(next_input_key(), -1);
}

TEST_F(Keymap, MappingAgainReplacesTheRhs) {
    add({{"b", "1"}, {"a", "2"}, {"c", "3"}});
    add({{"a", "A"}, {"b", "B"}, {"c", "C"}});
    EXPECT_EQ(lhs_order(command_maps), (std::vector<std::string>{"a", "b", "c"}));
    type("abc");
    EXPECT_EQ(delivered(), "ABC");
}

TEST_F(Keymap, ListKeptSortedWithSharedPrefixes) {
    add({{"abd", "2"}, {"b", "3"}, {"abc", "1"}, {"a", "0"}, {"<Up>", "4"}, {"Z", "5"}});
    EXPECT_EQ(lhs_order(command_maps), (std::vector<std::string>{"Z", "a", "abc", "abd", "b", "<Up>"}));
    std::vector<uint32_t> common;
    for (MapEntry *e = command_maps; e; e = e->next) common.push_back(e->common);
    EXPECT_EQ(common, (std::vector<uint32_t>{0, 1, 2, 0, 0, 0}));
}

TEST_F(Keymap, UnmapRemovesOnlyTheNamedMappings) {
    add({{"abc", "1"}, {"abd", "2"}, {"abe", "3"}, {"x", "4"}});
    char16_t w1[] = u"abd", w2[] = u"x", w3[] = u"nothing";
    char16_t *words[] = {w1, w2, w3};
    unmap_command(3, words, false, false);
    EXPECT_EQ(lhs_order(command_maps), (std::vector<std::string>{"abc", "abe"}));
    // The shared prefix was recomputed across the gap.
    EXPECT_EQ(command_maps->common, 2u);
    type("abeabdx");
    EXPECT_EQ(delivered(), "3abdx");
    // Removing the head.
    map_remove(&command_maps, key_string("abc").data());
    EXPECT_EQ(lhs_order(command_maps), (std::vector<std::string>{"abe"}));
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
    EXPECT_EQ(lhs_order(command_maps), (std::vector<std::string>{"K"}));
    // Empty lhs and wrong word counts add nothing.
    char16_t empty[] = u"";
    char16_t *bad[] = {empty, r2};
    map_command(2, bad, false, false);
    map_command(1, words2, false, false);
    map_command(3, words2, false, false);
    EXPECT_EQ(lhs_order(command_maps), (std::vector<std::string>{"K"}));
}

// The words name special keys as <Up> (any case) and "<" as <lt>; any other
// "<" is itself, and so is every character, a Hangul syllable among them.
TEST_F(Keymap, MapWordsNameTheSpecialKeys) {
    struct WordCase {
        const char16_t *word;
        const char *keys;
    } cases[] = {
        {u"<Up>", "<Up>"},
        {u"<dEl><Delete>", "<Delete><Delete>"},
        {u"x<PageUp>y", "x<PageUp>y"},
        {u"<lt>Up>", "<lt>Up>"},
        {u"<Nope>", "<lt>Nope>"},
        {u"<Up", "<lt>Up"},
        {u"<>", "<lt>>"},
        {u"\xD004\xD55C", "\xed\x80\x84\xed\x95\x9c"},
    };
    KeyFifo keys = {};
    for (const WordCase &c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_TRUE(keys_of_word(c.word, &keys));
        EXPECT_EQ(notation_of(keys.keys), c.keys);
    }
    kf_free(&keys);
    char16_t lhs[] = u"<Down>", rhs[] = u"\xD004<lt>";
    char16_t *words[] = {lhs, rhs};
    map_command(2, words, false, false);
    type("<Down>\xed\x80\x84");
    EXPECT_EQ(delivered(), "\xed\x80\x84<lt>\xed\x80\x84");
    unmap_command(1, words, false, false);
    EXPECT_EQ(command_maps, nullptr);
}

struct StateCase {
    InputState state;
    const char *expected;
};

TEST_F(Keymap, EachStateUsesItsOwnListOrNone) {
    add({{"ab", "N"}});
    add({{"ab", "I"}}, true);
    const StateCase cases[] = {
        {STATE_NORMAL, "N"}, {STATE_INSERT, "I"}, {STATE_REPLACE, "I"}, {STATE_CMDLINE, "ab"}, {STATE_DISPLAY, "ab"},
    };
    for (const StateCase &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        input_state = c.state;
        type("ab");
        EXPECT_FALSE(map_pending());
        EXPECT_EQ(delivered(), c.expected);
    }
}

TEST_F(Keymap, StateAtTheFirstKeyDecidesTheMatch) {
    add({{"ab", "N"}});
    type("a");
    input_state = STATE_CMDLINE;
    type("b");
    EXPECT_EQ(delivered(), "N");
    type("ab");
    EXPECT_EQ(delivered(), "ab");
}

TEST_F(Keymap, StuffedInputIsNotMapped) {
    add({{"a", "X"}});
    stuff_input(u"%s", u"aa");
    EXPECT_EQ(delivered(), "aa");
}

TEST_F(Keymap, UnmappingAHeldPrefixReleasesIt) {
    add({{"ab", "X"}});
    type("a");
    map_remove(&command_maps, key_string("ab").data());
    EXPECT_FALSE(map_pending());
    type("b");
    EXPECT_EQ(delivered(), "ab");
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
        map_add(&command_maps, key_string("b").data(), key_string("two").data(), false);
        map_add(&command_maps, key_string("a").data(), key_string("one").data(), false);
        map_add(&command_maps, key_string("averyverylonglefthandside").data(), key_string("long rhs").data(), false);
        map_add(&insert_maps, key_string("jj").data(), key_string("insert only").data(), false);
        map_add(&command_maps, key_string("<Up><PageDown>").data(), key_string("k<Delete>").data(), false);
        map_command(0, nullptr, false, true);
        std::string log = "state:" + std::to_string(input_state) + "\n";
        for (int r = 0; r < 5; r++) log += mem_row(mem_screen, r) + "\n";
        return log;
    });
    EXPECT_EQ(child.log, "state:4\n"
                         "a                  one\n"
                         "averyverylonglefth long rhs\n"
                         "b                  two\n"
                         "<Up><PageDown>     k<Delete>\n"
                         "\n");
}

TEST(KeymapCommands, EndlessRemapIsStoppedWithAMessage) {
    EditorChild child = run_in_editor([] {
        map_add(&command_maps, key_string("a").data(), key_string("a").data(), false);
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
