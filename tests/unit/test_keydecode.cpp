// What a terminal sends, decoded into the editor's keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keydecode.h"
#include "console/keys.h"

namespace {

using Keys = std::vector<int32_t>;

Keys drain(KeyDecoder *d) {
    Keys keys;
    for (int32_t k = keydecode_next(d); k != -1; k = keydecode_next(d)) keys.push_back(k);
    return keys;
}

void feed(KeyDecoder *d, const std::string &bytes) {
    keydecode_feed(d, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
}

struct Case {
    const char *what;
    std::vector<std::string> reads; // each one a separate read from the terminal
    Keys at_once;                   // ready without waiting
    Keys after_wait;                // released when the short wait passes
};

// A key counts as waiting (what lets the screen update wait for it) only
// once it is whole: never a lone Escape, a cut-off sequence or a dropped key.
void check(KeyDecoder *d, const Case &c) {
    for (const std::string &r : c.reads) feed(d, r);
    EXPECT_EQ(keydecode_ready(d), !c.at_once.empty()) << c.what;
    EXPECT_EQ(drain(d), c.at_once) << c.what;
    EXPECT_FALSE(keydecode_ready(d)) << c.what;
    keydecode_timeout(d);
    EXPECT_EQ(drain(d), c.after_wait) << c.what;
    EXPECT_FALSE(keydecode_waiting(d)) << c.what;
}

TEST(KeyDecode, SequencesWithoutTerminalDescription) {
    const Case cases[] = {
        {"CSI arrows", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {K_UP, K_DOWN, K_RIGHT, K_LEFT}, {}},
        {"SS3 arrows", {"\x1bOA\x1bOB\x1bOC\x1bOD"}, {K_UP, K_DOWN, K_RIGHT, K_LEFT}, {}},
        {"modifiers are not consulted", {"\x1b[1;5A\x1b[3;2~\x1b[1;3H"}, {K_UP, K_DELETE, K_HOME}, {}},
        {"tilde keys",
         {"\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~\x1b[7~\x1b[8~"},
         {K_HOME, K_INSERT, K_DELETE, K_END, K_PGUP, K_PGDOWN, K_HOME, K_END},
         {}},
        {"home and end letters", {"\x1b[H\x1b[F\x1bOH\x1bOF"}, {K_HOME, K_END, K_HOME, K_END}, {}},
        {"help key", {"\x1b[28~"}, {K_HELP}, {}},
        {"rxvt shifted keys", {"\x1b[3$\x1b[5^"}, {K_DELETE, K_PGUP}, {}},
        {"function keys are dropped",
         {"a\x1bOPb\x1b[11~c\x1b[15;2~d\x1b[[Ae\x1b[1;2Pf"},
         {'a', 'b', 'c', 'd', 'e', 'f'},
         {}},
        {"application keypad", {"\x1bOp\x1bOy\x1bOk\x1bOn\x1bOM"}, {'0', '9', '+', '.', 13}, {}},
        {"shift-tab is tab", {"\x1b[Z"}, {9}, {}},
        {"unknown sequences never reach the text",
         {"x\x1b[?1;2cy\x1b[I\x1b[O\x1b[200~z\x1b[201~\x1bO5Q"},
         {'x', 'y', 'z'},
         {}},
        {"overlong sequence dropped to its end", {"\x1b[" + std::string(40, '1') + "~q"}, {'q'}, {}},
    };
    for (const Case &c : cases) {
        KeyDecoder d;
        keydecode_init(&d, nullptr);
        check(&d, c);
    }
}

TEST(KeyDecode, EscapeAndSplitReads) {
    const Case cases[] = {
        {"sequence split byte by byte", {"\x1b", "[", "5", "~"}, {K_PGUP}, {}},
        {"sequence split after its parameters", {"\x1b[1;", "5B"}, {K_DOWN}, {}},
        {"SS3 split", {"\x1bO", "D"}, {K_LEFT}, {}},
        {"lone escape waits", {"\x1b"}, {}, {27}},
        {"escape before a plain key", {"\x1bj"}, {27, 'j'}, {}},
        {"escape typed twice", {"\x1b\x1b"}, {27}, {27}},
        {"escape then a read with text", {"\x1b", "x"}, {27, 'x'}, {}},
        {"escape and bracket alone are keys", {"\x1b["}, {}, {27, '['}},
        {"escape and O alone are keys", {"\x1bO"}, {}, {27, 'O'}},
        {"escape, O and a non-final byte", {"\x1bO\r"}, {27, 'O', 13}, {}},
        {"cut-off sequence is dropped", {"\x1b[1;"}, {}, {}},
        {"escape before a multi-byte character", {"\x1b\xc3\xa9"}, {27, 0xE9}, {}},
    };
    for (const Case &c : cases) {
        KeyDecoder d;
        keydecode_init(&d, nullptr);
        check(&d, c);
    }
}

TEST(KeyDecode, PlainBytesAndUtf8) {
    const Case cases[] = {
        {"control keys arrive as themselves", {"\x03\x11\x13\x1a\r\t"}, {3, 17, 19, 26, 13, 9}, {}},
        {"DEL is the Backspace key, NUL is nothing", {std::string("a\x7f\0b", 4)}, {'a', 8, 'b'}, {}},
        {"two and three bytes", {"\xc3\xa9\xe2\x82\xac"}, {0xE9, 0x20AC}, {}},
        {"four bytes give a surrogate pair", {"\xf0\x9f\x98\x80"}, {0xD83D, 0xDE00}, {}},
        {"character split across reads", {"\xe2\x82", "\xac"}, {0x20AC}, {}},
        {"pair split across reads", {"\xf0", "\x9f\x98", "\x80"}, {0xD83D, 0xDE00}, {}},
        {"invalid byte kept as its escape", {"\xff"}, {0xDCFF}, {}},
        {"lead byte before a plain byte", {"\xc3("}, {0xDCC3, '('}, {}},
        {"lead byte before an escape sequence", {"\xe2\x1b[A"}, {0xDCE2, K_UP}, {}},
        {"unfinished character at the end", {"\xe2\x82"}, {}, {0xDCE2, 0xDC82}},
        {"encoded surrogate is not a character", {"\xed\xa0\x80"}, {0xDCED, 0xDCA0, 0xDC80}, {}},
        {"overlong form is not a character", {"\xc0\xaf"}, {0xDCC0, 0xDCAF}, {}},
    };
    for (const Case &c : cases) {
        KeyDecoder d;
        keydecode_init(&d, nullptr);
        check(&d, c);
    }
}

TEST(KeyDecode, TaughtSequencesWin) {
    KeyDecoder d;
    keydecode_init(&d, nullptr);
    EXPECT_TRUE(keydecode_add_sequence(&d, "\x1b[Y", K_INSERT));
    EXPECT_TRUE(keydecode_add_sequence(&d, "\x1b_k", K_HOME)); // not a form known without it
    EXPECT_TRUE(keydecode_add_sequence(&d, "\x1b[A", K_DOWN));
    EXPECT_FALSE(keydecode_add_sequence(&d, "\x7f", 8));       // only escape sequences
    EXPECT_FALSE(keydecode_add_sequence(&d, "\x1b[Y", K_END)); // the first one stays
    const Case cases[] = {
        {"taught sequence", {"\x1b[Y"}, {K_INSERT}, {}},
        {"taught sequence read in pieces", {"\x1b", "_", "k"}, {K_HOME}, {}},
        {"taught sequence over the usual form", {"\x1b[A"}, {K_DOWN}, {}},
        {"start of a taught sequence that ends otherwise", {"\x1b_x"}, {27, '_', 'x'}, {}},
        {"unfinished taught sequence", {"\x1b_"}, {}, {27, '_'}},
    };
    for (const Case &c : cases) check(&d, c);
}

// A stand-in for a multi-byte locale: 0x8E and a second byte make one
// half-width katakana, other bytes above 0x7F are not valid.
int fake_locale_char(const unsigned char *bytes, size_t count, char16_t out[2], size_t *used) {
    if (bytes[0] != 0x8E) return -1;
    if (count < 2) return 0;
    if (bytes[1] < 0xA1 || bytes[1] > 0xDF) return -1;
    out[0] = static_cast<char16_t>(0xFF61 + bytes[1] - 0xA1);
    *used = 2;
    return 1;
}

TEST(KeyDecode, LocaleCharacters) {
    const Case cases[] = {
        {"locale character", {"a\x8e\xb1"}, {'a', 0xFF71}, {}},
        {"locale character split", {"\x8e", "\xb1"}, {0xFF71}, {}},
        {"invalid byte kept as its escape", {"\x90z"}, {0xDC90, 'z'}, {}},
        {"unfinished character at the end", {"\x8e"}, {}, {0xDC8E}},
    };
    for (const Case &c : cases) {
        KeyDecoder d;
        keydecode_init(&d, fake_locale_char);
        check(&d, c);
    }
}

} // namespace
