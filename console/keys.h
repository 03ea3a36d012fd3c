// Key codes.  A key that types a character is its UTF-16 code unit, the
// control keys among them; the special keys have codes of their own.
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

// The special keys.
constexpr int32_t K_HELP = 0xD000;
constexpr int32_t K_UNUSED1 = 0xD001; // in the command tables, never produced
constexpr int32_t K_INSERT = 0xD002;
constexpr int32_t K_HOME = 0xD003;
constexpr int32_t K_UP = 0xD004;
constexpr int32_t K_DOWN = 0xD005;
constexpr int32_t K_LEFT = 0xD006;
constexpr int32_t K_RIGHT = 0xD007;
constexpr int32_t K_UNUSED8 = 0xD008; // in the command tables, never produced
constexpr int32_t K_PGDOWN = 0xD009;
constexpr int32_t K_PGUP = 0xD00A;
constexpr int32_t K_END = 0xD00B;
constexpr int32_t K_DELETE = 0xD00C;

// A special key, which every mode takes as a command and never as text
// unless Ctrl-V came first.
inline bool is_key_code(int32_t key) { return key >= K_HELP && key <= K_DELETE; }
