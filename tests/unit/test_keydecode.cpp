// What a terminal sends, decoded into the editor's keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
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

constexpr int32_t P = CONSOLE_PASTED;

TEST(KeyDecode, KeyFormsWithoutTerminalDescription) {
    const Case cases[] = {
        {"CSI arrows", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {K_UP, K_DOWN, K_RIGHT, K_LEFT}, {}},
        {"modifiers are not consulted", {"\x1b[1;5A\x1b[3;2~\x1b[1;3H"}, {K_UP, K_DELETE, K_HOME}, {}},
        {"tilde keys",
         {"\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~\x1b[7~\x1b[8~"},
         {K_HOME, K_INSERT, K_DELETE, K_END, K_PGUP, K_PGDOWN, K_HOME, K_END},
         {}},
        {"home and end letters", {"\x1b[H\x1b[F"}, {K_HOME, K_END}, {}},
        {"help key", {"\x1b[28~"}, {K_HELP}, {}},
        {"rxvt shifted keys", {"\x1b[3$\x1b[5^"}, {K_DELETE, K_PGUP}, {}},
        {"function keys are dropped", {"a\x1b[11~c\x1b[15;2~d\x1b[1;2Pf\x1b[24~g"}, {'a', 'c', 'd', 'f', 'g'}, {}},
        {"shift-tab is tab", {"\x1b[Z"}, {9}, {}},
    };
    for (const Case &c : cases) {
        KeyDecoder d;
        keydecode_init(&d, nullptr);
        check(&d, c);
    }
}

// Keys typed ahead arrive in one read: what follows an Escape is what the
// user typed unless it is the form of a key.
TEST(KeyDecode, TypedAfterEscapeArrivesAsTyped) {
    const Case cases[] = {
        {"open above and text, not the keypad", {"x\x1bOnew\x1b"}, {'x', KEY_ESCAPE, 'O', 'n', 'e', 'w'}, {KEY_ESCAPE}},
        {"section motion after Escape", {"Y\x1b[[x"}, {'Y', KEY_ESCAPE, '[', '[', 'x'}, {}},
        {"escape, O and a capital", {"\x1bOA"}, {KEY_ESCAPE, 'O', 'A'}, {}},
        {"keypad forms the terminal was not put in",
         {"\x1bOp\x1bOM"},
         {KEY_ESCAPE, 'O', 'p', KEY_ESCAPE, 'O', 'M'},
         {}},
        {"escape before a plain key", {"\x1bj"}, {KEY_ESCAPE, 'j'}, {}},
        {"replies and reports are no keys",
         {"\x1b[?1;2c\x1b[I"},
         {KEY_ESCAPE, '[', '?', '1', ';', '2', 'c', KEY_ESCAPE, '[', 'I'},
         {}},
        {"a letter after a number that is not 1", {"\x1b[2A"}, {KEY_ESCAPE, '[', '2', 'A'}, {}},
        {"a number too long for a key", {"\x1b[1234~q"}, {KEY_ESCAPE, '[', '1', '2', '3', '4', '~', 'q'}, {}},
        {"a modifier too long for a key", {"\x1b[1;1234A"}, {KEY_ESCAPE, '[', '1', ';', '1', '2', '3', '4', 'A'}, {}},
        {"no modifier after the semicolon", {"\x1b[1;A"}, {KEY_ESCAPE, '[', '1', ';', 'A'}, {}},
        {"a mark without a number", {"\x1b[~"}, {KEY_ESCAPE, '[', '~'}, {}},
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
        {"lone escape waits", {"\x1b"}, {}, {KEY_ESCAPE}},
        {"escape typed twice", {"\x1b\x1b"}, {KEY_ESCAPE}, {KEY_ESCAPE}},
        {"escape then a read with text", {"\x1b", "x"}, {KEY_ESCAPE, 'x'}, {}},
        {"escape and bracket alone wait, then are keys", {"\x1b["}, {}, {KEY_ESCAPE, '['}},
        {"escape and O are keys at once when no sequence starts so", {"\x1bO"}, {KEY_ESCAPE, 'O'}, {}},
        {"cut-off sequence is keys as typed", {"\x1b[1;"}, {}, {KEY_ESCAPE, '[', '1', ';'}},
        {"cut-off number is keys as typed", {"\x1b[12"}, {}, {KEY_ESCAPE, '[', '1', '2'}},
        {"escape before a multi-byte character", {"\x1b\xc3\xa9"}, {KEY_ESCAPE, 0xE9}, {}},
    };
    for (const Case &c : cases) {
        KeyDecoder d;
        keydecode_init(&d, nullptr);
        check(&d, c);
    }
}

// Between the brackets every byte is text, flagged as pasted; after them
// keys decode again.
TEST(KeyDecode, BracketedPaste) {
    const Case cases[] = {
        {"pasted text is flagged", {"\x1b[200~ab\r\x1b[201~c"}, {'a' | P, 'b' | P, CTRL_M | P, 'c'}, {}},
        {"sequences inside a paste are text",
         {"\x1b[200~\x1b[A\x1bOn\x1b[201~\x1b[A"},
         {KEY_ESCAPE | P, '[' | P, 'A' | P, KEY_ESCAPE | P, 'O' | P, 'n' | P, K_UP},
         {}},
        {"characters and controls inside a paste",
         {"\x1b[200~\xc3\xa9\t\x7f\x1b[201~"},
         {0xE9 | P, CTRL_I | P, KEY_DEL | P},
         {}},
        {"pair inside a paste", {"\x1b[200~\xf0\x9f\x98\x80\x1b[201~"}, {0xD83D | P, 0xDE00 | P}, {}},
        {"Hangul syllables, pasted and typed, are text",
         {"\x1b[200~\xed\x80\x84\x1b[201~\xed\x80\x80\xed\x80\x8c"},
         {0xD004 | P, 0xD000, 0xD00C},
         {}},
        {"brackets split across reads", {"\x1b[20", "0~x", "\x1b[2", "01~y"}, {'x' | P, 'y'}, {}},
        {"a lone escape in a paste waits for the end", {"\x1b[200~x\x1b"}, {'x' | P}, {KEY_ESCAPE | P}},
        {"the start of an end that is none",
         {"\x1b[200~\x1b[20x"},
         {KEY_ESCAPE | P, '[' | P, '2' | P, '0' | P, 'x' | P},
         {}},
        {"a paste goes on across reads", {"\x1b[200~a", "b", "\x1b[201~"}, {'a' | P, 'b' | P}, {}},
        {"a stray end gives nothing", {"a\x1b[201~b"}, {'a', 'b'}, {}},
        {"an empty paste", {"\x1b[200~\x1b[201~"}, {}, {}},
    };
    for (const Case &c : cases) {
        KeyDecoder d;
        keydecode_init(&d, nullptr);
        check(&d, c);
    }
    KeyDecoder d;
    keydecode_init(&d, nullptr);
    feed(&d, "\x1b[200~a");
    EXPECT_TRUE(keydecode_pasting(&d));
    EXPECT_TRUE(keydecode_waiting(&d)); // for the rest and the end
    feed(&d, "\x1b[201~");
    EXPECT_FALSE(keydecode_pasting(&d));
    EXPECT_FALSE(keydecode_waiting(&d));
    EXPECT_EQ(drain(&d), (Keys{'a' | P}));
    // An end that never comes: after the wait, typed keys are keys again.
    feed(&d, "\x1b[200~bc");
    keydecode_timeout(&d);
    feed(&d, "d\x1b[A");
    EXPECT_EQ(drain(&d), (Keys{'b' | P, 'c' | P, 'd', K_UP}));
}

// A long command takes the typed Ctrl-C that stops it out of the keys; the
// keys around it, typed ahead, stay in order for after the command.  A
// Ctrl-C inside a paste is text, and stops nothing.
TEST(KeyDecode, TakingTheCtrlCKeepsTheOtherKeys) {
    const struct {
        const char *what;
        std::string bytes;
        bool taken;
        Keys left;
    } cases[] = {
        {"between typed keys", "ab\x03\x1b[Ac", true, {'a', 'b', K_UP, 'c'}},
        {"the first of two", "\x03x\x03", true, {'x', CTRL_C}},
        {"none typed", "abc", false, {'a', 'b', 'c'}},
        {"pasted", "\x1b[200~a\x03\x1b[201~", false, {'a' | P, CTRL_C | P}},
    };
    for (const auto &c : cases) {
        KeyDecoder d;
        keydecode_init(&d, nullptr);
        feed(&d, c.bytes);
        EXPECT_EQ(keydecode_take(&d, CTRL_C), c.taken) << c.what;
        EXPECT_EQ(drain(&d), c.left) << c.what;
    }
    // Taken from a queue that has wrapped round its end.
    KeyDecoder d;
    keydecode_init(&d, nullptr);
    for (size_t i = 0; i < KEYDECODE_QUEUE - 1; i++) feed(&d, "z");
    drain(&d);
    feed(&d, "pq\x03r");
    EXPECT_TRUE(keydecode_take(&d, CTRL_C));
    EXPECT_EQ(drain(&d), (Keys{'p', 'q', 'r'}));
}

TEST(KeyDecode, PlainBytesAndUtf8) {
    const Case cases[] = {
        {"control keys arrive as themselves",
         {"\x03\x11\x13\x1a\r\t"},
         {CTRL_C, CTRL_Q, CTRL_S, CTRL_Z, CTRL_M, CTRL_I},
         {}},
        {"DEL is the Backspace key, NUL is nothing", {std::string("a\x7f\0b", 4)}, {'a', CTRL_H, 'b'}, {}},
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

// What a terminal's description says it sends: here an xterm put in its
// keypad mode, the Linux console's function keys, and brackets of its own.
TEST(KeyDecode, TaughtSequences) {
    KeyDecoder d;
    keydecode_init(&d, nullptr);
    const struct {
        const char *bytes;
        int32_t key;
    } taught[] = {
        {"\x1bOA", K_UP},        {"\x1bOB", K_DOWN},          {"\x1bOC", K_RIGHT},       {"\x1bOD", K_LEFT},
        {"\x1bOH", K_HOME},      {"\x1bOF", K_END},           {"\x1bOM", CTRL_M},        {"\x1bOw", K_HOME},
        {"\x1bOP", KEY_DROPPED}, {"\x1b[[A", KEY_DROPPED},    {"\x1b[Y", K_INSERT},      {"\x1b_k", K_HOME},
        {"\x1b[A", K_DOWN},      {"\x1b{p", KEY_PASTE_BEGIN}, {"\x1b{q", KEY_PASTE_END},
    };
    for (const auto &t : taught) EXPECT_TRUE(keydecode_add_sequence(&d, t.bytes, t.key)) << t.bytes;
    EXPECT_FALSE(keydecode_add_sequence(&d, "\x7f", CTRL_H));  // only escape sequences
    EXPECT_FALSE(keydecode_add_sequence(&d, "\x1b[Y", K_END)); // the first one stays
    const Case cases[] = {
        {"SS3 arrows", {"\x1bOA\x1bOB\x1bOC\x1bOD"}, {K_UP, K_DOWN, K_RIGHT, K_LEFT}, {}},
        {"keypad keys the description names", {"\x1bOH\x1bOF\x1bOM\x1bOw"}, {K_HOME, K_END, CTRL_M, K_HOME}, {}},
        {"function keys dropped", {"a\x1bOPb\x1b[[Ac"}, {'a', 'b', 'c'}, {}},
        {"taught sequence", {"\x1b[Y"}, {K_INSERT}, {}},
        {"taught sequence read in pieces", {"\x1b", "_", "k"}, {K_HOME}, {}},
        {"taught sequence over the usual form", {"\x1b[A"}, {K_DOWN}, {}},
        {"escape and O wait for what the terminal may send", {"\x1bO"}, {}, {KEY_ESCAPE, 'O'}},
        {"open above and text is still text", {"\x1bOnew"}, {KEY_ESCAPE, 'O', 'n', 'e', 'w'}, {}},
        {"section motion is text beside the Linux forms", {"\x1b[[x"}, {KEY_ESCAPE, '[', '[', 'x'}, {}},
        {"start of a taught sequence that ends otherwise", {"\x1b_x"}, {KEY_ESCAPE, '_', 'x'}, {}},
        {"unfinished taught sequence", {"\x1b_"}, {}, {KEY_ESCAPE, '_'}},
        {"the description's paste brackets",
         {"\x1b{pA\x1bOA\x1b{qB"},
         {'A' | P, KEY_ESCAPE | P, 'O' | P, 'A' | P, 'B'},
         {}},
        {"the usual end still ends a paste", {"\x1b{pA\x1b[201~B"}, {'A' | P, 'B'}, {}},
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
