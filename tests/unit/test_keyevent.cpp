// The Windows console's key records turned into the editor's keys: special
// keys, characters, the codes typed on the numeric pad with Alt held, the
// input mode, the wait that records without a key must not restart, and
// the look for Ctrl-C during a command.
#include <gtest/gtest.h>

#include <vector>

#include "console/keyevent.h"
#include "console/keys.h"

namespace {

using Keys = std::vector<int32_t>;
using Records = std::vector<KeyRecord>;

constexpr uint32_t NUM_LOCK = 0x0020; // the console sets it with every record while Num Lock is on
constexpr uint32_t ALT = KEYEVENT_LEFT_ALT | NUM_LOCK;
constexpr uint32_t ALTGR = KEYEVENT_RIGHT_ALT | KEYEVENT_LEFT_CTRL | NUM_LOCK;

// Code page 1252 as the ANSI page and 437 as the OEM page, for the bytes the
// cases use; any other byte has no character here.
char16_t test_code_page(unsigned char byte, bool ansi) {
    if (byte < 0x80) return byte;
    if (ansi) return byte >= 0xA0 ? byte : (byte == 0x80 ? u'€' : 0);
    if (byte == 0x82) return u'é';
    if (byte == 0xE9) return u'Θ';
    return 0;
}

KeyRecord down(uint16_t vk, char16_t ch, uint32_t state = NUM_LOCK) { return KeyRecord{true, vk, ch, state}; }
KeyRecord up(uint16_t vk, char16_t ch, uint32_t state = NUM_LOCK) { return KeyRecord{false, vk, ch, state}; }

// The records of Alt held while the pad keys type the digits (each going down
// and up, without a character, as the console reports them), then Alt going
// up with the character the console composed, if any.
// With Num Lock off the pad's keys report Insert, End, Down, ... for the
// digits 0 to 9.
Records alt_code(const char *digits, char16_t composed = 0, uint32_t state = ALT) {
    constexpr uint16_t WITHOUT_NUM_LOCK[10] = {0x2D, 0x23, 0x28, 0x22, 0x25, 0x0C, 0x27, 0x24, 0x26, 0x21};
    Records records = {down(KEYEVENT_VK_ALT, 0, state)};
    for (const char *d = digits; *d != 0; d++) {
        int digit = *d - '0';
        uint16_t vk = (state & NUM_LOCK) ? static_cast<uint16_t>(0x60 + digit) : WITHOUT_NUM_LOCK[digit];
        records.push_back(down(vk, 0, state));
        records.push_back(up(vk, 0, state));
    }
    records.push_back(up(KEYEVENT_VK_ALT, composed, NUM_LOCK));
    return records;
}

Records join(std::initializer_list<Records> parts) {
    Records all;
    for (const Records &part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Keys keys_of(const Records &records) {
    AltCode alt{};
    Keys keys;
    for (const KeyRecord &record : records) {
        int32_t key = keyevent_key(&alt, record, test_code_page);
        if (key != -1) keys.push_back(key);
    }
    return keys;
}

struct Case {
    const char *what;
    Records records;
    Keys keys;
};

TEST(KeyEvent, KeysOfTheRecords) {
    const Case cases[] = {
        {"grey Up is the Up key", {down(0x26, 0, KEYEVENT_ENHANCED), up(0x26, 0, KEYEVENT_ENHANCED)}, {K_UP}},
        {"pad 5 with Num Lock is the digit", {down(0x65, u'5'), up(0x65, u'5')}, {u'5'}},
        {"Ctrl+C is the character 3", {down(0x43, CTRL_C, KEYEVENT_LEFT_CTRL)}, {CTRL_C}},
        {"F1, Shift and key releases give nothing", {down(0x70, 0), down(0x10, 0), up(0x41, u'a')}, {}},
        {"a letter is its character", {down(0x41, u'a'), up(0x41, u'a')}, {u'a'}},
        {"Alt with a letter is the letter", {down(KEYEVENT_VK_ALT, 0, ALT), down(0x58, u'x', ALT)}, {u'x'}},
    };
    for (const Case &c : cases) EXPECT_EQ(keys_of(c.records), c.keys) << c.what;
}

TEST(KeyEvent, AltCodesOnTheNumericPad) {
    const Case cases[] = {
        {"Alt+0233 composed by the console", alt_code("0233", u'é'), {u'é'}},
        {"Alt+0233 not composed: the ANSI page", alt_code("0233"), {u'é'}},
        {"Alt+0128 not composed: the ANSI page", alt_code("0128"), {u'€'}},
        {"Alt+65 is A", alt_code("65"), {u'A'}},
        {"Alt+233 without 0: the OEM page", alt_code("233"), {u'Θ'}},
        {"Alt+130 is the OEM é", alt_code("130"), {u'é'}},
        {"Alt+321 wraps at 256", alt_code("321"), {u'A'}},
        {"Alt+0 gives nothing", alt_code("0"), {}},
        {"a byte without a character gives nothing", alt_code("0129"), {}},
        {"Alt released with no digits", alt_code(""), {}},
        {"the console's character wins", alt_code("65", u'Z'), {u'Z'}},
        {"the right Alt alone types codes too", alt_code("65", 0, KEYEVENT_RIGHT_ALT | NUM_LOCK), {u'A'}},
        {"Num Lock off: the pad's other keys", alt_code("0233", 0, KEYEVENT_LEFT_ALT), {u'é'}},
        {"Alt repeating before the digits",
         join({{down(KEYEVENT_VK_ALT, 0, ALT), down(KEYEVENT_VK_ALT, 0, ALT)}, alt_code("66")}),
         {u'B'}},
        {"two codes in a row", join({alt_code("72"), alt_code("105")}), {u'H', u'i'}},
        {"digits without Alt are typed",
         {down(0x60, u'0'), up(0x60, u'0'), down(0x62, u'2'), down(0x63, u'3'), down(0x63, u'3')},
         {u'0', u'2', u'3', u'3'}},
        {"a letter between the digits ends the code",
         {down(KEYEVENT_VK_ALT, 0, ALT), down(0x66, 0, ALT), down(0x58, u'x', ALT), up(KEYEVENT_VK_ALT, 0)},
         {u'x'}},
        {"a new Alt forgets digits whose Alt went up elsewhere",
         join({{down(KEYEVENT_VK_ALT, 0, ALT), down(0x61, 0, ALT)}, alt_code("65")}),
         {u'A'}},
        {"grey keys with Alt are keys, not digits",
         {down(KEYEVENT_VK_ALT, 0, ALT), down(0x25, 0, ALT | KEYEVENT_ENHANCED), down(0x2D, 0, ALT | KEYEVENT_ENHANCED),
          up(KEYEVENT_VK_ALT, 0)},
         {K_LEFT, K_INSERT}},
        {"Num Lock off without Alt: the pad moves", {down(0x28, 0, 0), down(0x2D, 0, 0)}, {K_DOWN, K_INSERT}},
    };
    for (const Case &c : cases) EXPECT_EQ(keys_of(c.records), c.keys) << c.what;
}

// AltGr arrives as the right Alt with the left Ctrl, on the keys and on
// their releases; what it types must come through, and it never starts a code.
TEST(KeyEvent, AltGrStillTypes) {
    const Case cases[] = {
        {"AltGr+Q is @", {down(0x11, 0, ALTGR), down(0x51, u'@', ALTGR), up(0x51, u'@', ALTGR)}, {u'@'}},
        {"AltGr+E is the euro sign", {down(0x45, u'€', ALTGR)}, {u'€'}},
        {"AltGr+7 is a brace", {down(0x37, u'{', ALTGR)}, {u'{'}},
        {"AltGr with the pad types its digits",
         {down(KEYEVENT_VK_ALT, 0, ALTGR), down(0x66, u'6', ALTGR), down(0x65, u'5', ALTGR), up(KEYEVENT_VK_ALT, 0)},
         {u'6', u'5'}},
        {"AltGr released after a character adds nothing",
         {down(KEYEVENT_VK_ALT, 0, ALTGR), down(0x51, u'@', ALTGR), up(KEYEVENT_VK_ALT, 0, KEYEVENT_LEFT_CTRL)},
         {u'@'}},
    };
    for (const Case &c : cases) EXPECT_EQ(keys_of(c.records), c.keys) << c.what;
}

TEST(KeyEvent, RawInputMode) {
    struct ModeCase {
        uint32_t saved;
        uint32_t raw;
    };
    const ModeCase cases[] = {
        {0x01F7, 0x01F8}, // the usual console: processed, line, echo, insert, quick edit, extended flags
        {0x02F7, 0x00F8}, // the same with escape sequences for the keys
        {0x0200, 0x0018}, {0x0000, 0x0018}, {0x0018, 0x0018},
    };
    for (const ModeCase &c : cases) EXPECT_EQ(keyevent_raw_mode(c.saved), c.raw) << std::hex << c.saved;
}

// A look for Ctrl-C during a command: how many records it reads out of the
// console, whether it found one, and the keys before it, kept for later; the
// records it leaves are then read as keys, with the Alt code as it left it.
struct LookCase {
    const char *what;
    Records pending;
    int used;
    bool ctrl_c;
    Keys kept;  // in the queue after the look
    Keys later; // the records left, read afterwards
};

TEST(KeyEvent, LookForCtrlCKeepsTheKeysTypedAhead) {
    const KeyRecord ctrl_c = down(0x43, 3, KEYEVENT_LEFT_CTRL);
    const KeyRecord none = {};
    const LookCase cases[] = {
        {"nothing pending", {}, 0, false, {}, {}},
        {"Ctrl-C alone", {ctrl_c}, 1, true, {}, {}},
        {"keys before it are kept, those after it left",
         {down(0x41, u'a'), up(0x41, u'a'), down(0x42, u'b'), ctrl_c, up(0x43, 3, KEYEVENT_LEFT_CTRL),
          down(0x43, u'c')},
         4,
         true,
         {u'a', u'b'},
         {u'c'}},
        {"the second Ctrl-C waits for the next look", {ctrl_c, down(0x41, u'a'), ctrl_c}, 1, true, {}, {u'a', 3}},
        {"no Ctrl-C: every key is kept",
         {down(0x41, u'a'), none, down(0x26, 0, KEYEVENT_ENHANCED)},
         3,
         false,
         {u'a', K_UP},
         {}},
        {"a Ctrl-C going up is none", {up(0x43, 3, KEYEVENT_LEFT_CTRL), none}, 2, false, {}, {}},
        {"an Alt code before it", join({alt_code("0233"), {ctrl_c}}), 11, true, {u'é'}, {}},
        {"an Alt code and no Ctrl-C", alt_code("65"), 6, false, {u'A'}, {}},
    };
    for (const LookCase &c : cases) {
        AltCode alt{};
        KeyQueue queue{};
        bool found = false;
        int used = keyevent_look_for_ctrl_c(&alt, c.pending.data(), static_cast<int>(c.pending.size()), &queue,
                                            test_code_page, &found);
        EXPECT_EQ(used, c.used) << c.what;
        EXPECT_EQ(found, c.ctrl_c) << c.what;
        Keys kept;
        for (int32_t key = keyqueue_take(&queue); key != -1; key = keyqueue_take(&queue)) kept.push_back(key);
        EXPECT_EQ(kept, c.kept) << c.what;
        Keys later;
        for (size_t i = static_cast<size_t>(used); i < c.pending.size(); i++) {
            int32_t key = keyevent_key(&alt, c.pending[i], test_code_page);
            if (key != -1) later.push_back(key);
        }
        EXPECT_EQ(later, c.later) << c.what;
    }
}

// Digits typed with Alt held, then a look, then Alt going up: the code
// the look began is finished by the reader.
TEST(KeyEvent, LookForCtrlCInTheMiddleOfAnAltCode) {
    Records code = alt_code("0233");
    AltCode alt{};
    KeyQueue queue{};
    bool found = true;
    EXPECT_EQ(keyevent_look_for_ctrl_c(&alt, code.data(), 5, &queue, test_code_page, &found), 5);
    EXPECT_FALSE(found);
    EXPECT_EQ(queue.count, 0);
    Keys later;
    for (size_t i = 5; i < code.size(); i++) {
        int32_t key = keyevent_key(&alt, code[i], test_code_page);
        if (key != -1) later.push_back(key);
    }
    EXPECT_EQ(later, Keys{u'é'});
}

// A full queue takes no more records: the key of each one used would be
// lost, and a Ctrl-C behind them waits in the console.
TEST(KeyEvent, LookForCtrlCStopsAtAFullQueue) {
    Records pending;
    for (int i = 0; i < KEYEVENT_QUEUE + 2; i++) pending.push_back(down(0x41, static_cast<char16_t>(u'a' + i % 26)));
    pending.push_back(down(0x43, 3, KEYEVENT_LEFT_CTRL));
    AltCode alt{};
    KeyQueue queue{};
    bool found = true;
    int used = keyevent_look_for_ctrl_c(&alt, pending.data(), static_cast<int>(pending.size()), &queue, test_code_page,
                                        &found);
    EXPECT_EQ(used, KEYEVENT_QUEUE);
    EXPECT_FALSE(found);
    EXPECT_EQ(keyqueue_take(&queue), u'a');
    used = keyevent_look_for_ctrl_c(&alt, pending.data() + used, static_cast<int>(pending.size()) - used, &queue,
                                    test_code_page, &found);
    EXPECT_EQ(used, 1);
    EXPECT_FALSE(found);
    for (int i = 1; i < KEYEVENT_QUEUE; i++) EXPECT_EQ(keyqueue_take(&queue), u'a' + i % 26) << i;
    EXPECT_EQ(keyqueue_take(&queue), u'a' + KEYEVENT_QUEUE % 26);
    EXPECT_EQ(keyqueue_take(&queue), -1);
}

} // namespace
