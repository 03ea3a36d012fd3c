// Internal codes of the special keys.  Every other key is its UTF-16 code unit.
#pragma once

#include <cstdint>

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
