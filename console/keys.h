// Key codes.  A key that types a character is its UTF-16 code unit, the
// control keys among them; the special keys have codes of their own, beyond
// every character.
#pragma once

#include <cstdint>

// The control keys: the characters they type are their codes.
constexpr int32_t CTRL_A = 1;
constexpr int32_t CTRL_B = 2;
constexpr int32_t CTRL_C = 3;
constexpr int32_t CTRL_D = 4;
constexpr int32_t CTRL_E = 5;
constexpr int32_t CTRL_F = 6;
constexpr int32_t CTRL_G = 7;
constexpr int32_t CTRL_H = 8;
constexpr int32_t CTRL_I = 9;
constexpr int32_t CTRL_J = 10;
constexpr int32_t CTRL_K = 11;
constexpr int32_t CTRL_L = 12;
constexpr int32_t CTRL_M = 13;
constexpr int32_t CTRL_N = 14;
constexpr int32_t CTRL_O = 15;
constexpr int32_t CTRL_P = 16;
constexpr int32_t CTRL_Q = 17;
constexpr int32_t CTRL_R = 18;
constexpr int32_t CTRL_S = 19;
constexpr int32_t CTRL_T = 20;
constexpr int32_t CTRL_U = 21;
constexpr int32_t CTRL_V = 22;
constexpr int32_t CTRL_W = 23;
constexpr int32_t CTRL_X = 24;
constexpr int32_t CTRL_Y = 25;
constexpr int32_t CTRL_Z = 26;
constexpr int32_t KEY_ESCAPE = 27;
constexpr int32_t CTRL_RIGHT_BRACKET = 29;
constexpr int32_t CTRL_CARET = 30;
// The DEL character, which erases as Backspace does; the Delete key is K_DELETE.
constexpr int32_t KEY_DEL = 127;

// The special keys.  Their values lie above U+10FFFF, where no character
// is, so that every character typed, pasted, mapped or executed is text;
// they keep the order of the normal-mode table of extended keys, which is
// indexed by key - K_HELP.
constexpr int32_t K_HELP = 0x110000;
constexpr int32_t K_UNUSED1 = K_HELP + 1; // in the command tables, never produced
constexpr int32_t K_INSERT = K_HELP + 2;
constexpr int32_t K_HOME = K_HELP + 3;
constexpr int32_t K_UP = K_HELP + 4;
constexpr int32_t K_DOWN = K_HELP + 5;
constexpr int32_t K_LEFT = K_HELP + 6;
constexpr int32_t K_RIGHT = K_HELP + 7;
constexpr int32_t K_UNUSED8 = K_HELP + 8; // in the command tables, never produced
constexpr int32_t K_PGDOWN = K_HELP + 9;
constexpr int32_t K_PGUP = K_HELP + 10;
constexpr int32_t K_END = K_HELP + 11;
constexpr int32_t K_DELETE = K_HELP + 12;

// A special key, which is never text: the editor takes it as a command, or
// writes its name (after Ctrl-V).
inline bool is_key_code(int32_t key) { return key >= K_HELP && key <= K_DELETE; }

// A key that is a character (a UTF-16 code unit, or a whole character as a
// command's argument may be), as opposed to a special key.
inline bool is_char_key(int32_t key) { return key >= 0 && key < K_HELP; }

// The name a key gives a yank buffer or a mark: its code unit.  A special
// key, or a character beyond 16 bits, names nothing: it becomes 0, which
// no buffer or mark is called.
inline char16_t name_of_key(int32_t key) { return key >= 0 && key <= 0xFFFF ? static_cast<char16_t>(key) : 0; }

// The names of the special keys in the notation of the map commands and of
// Ctrl-V ("Up" for <Up>): the name a special key is written with, null for
// any other key; and the special key that the name text[0..length) stands
// for, any case, 0 when it names none.
const char16_t *special_key_name(int32_t key);
int32_t special_key_named(const char16_t *text, int32_t length);
