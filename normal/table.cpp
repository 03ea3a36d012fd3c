// The normal-mode key tables: a handler and attribute bits for each key.
#include "normal/normal.h"

#include "console/keys.h"
#include "params/params.h"

namespace {

constexpr uint32_t M = NC_MOTION;
constexpr uint32_t L = NC_LINEWISE;
constexpr uint32_t I = NC_INCLUSIVE;
constexpr uint32_t A = NC_ARGUMENT;

constexpr NormalCommand NOT = {not_a_command, 0};
constexpr NormalCommand MISC = {command_misc, 0};
constexpr NormalCommand INSERT = {insert_command, 0};
constexpr NormalCommand BASIC = {motion_basic, M};
constexpr NormalCommand BASIC_LINES = {motion_basic, M | L};
constexpr NormalCommand WORD = {word_motion, M};
constexpr NormalCommand WORD_END = {word_motion, M | I};
constexpr NormalCommand WINDOW_LINE = {window_line_motion, M | L};

const NormalCommand normal_table[128] = {
    NOT,                             // ^@
    NOT,                             // ^A
    {page_command, 0},               // ^B
    NOT,                             // ^C
    {scroll_command, 0},             // ^D
    {scroll_command, 0},             // ^E
    {page_command, 0},               // ^F
    MISC,                            // ^G
    BASIC,                           // ^H
    NOT,                             // ^I
    BASIC_LINES,                     // ^J
    NOT,                             // ^K
    MISC,                            // ^L
    BASIC_LINES,                     // ^M
    BASIC_LINES,                     // ^N
    MISC,                            // ^O
    BASIC_LINES,                     // ^P
    NOT,                             // ^Q
    MISC,                            // ^R
    NOT,                             // ^S
    MISC,                            // ^T
    {scroll_command, 0},             // ^U
    NOT,                             // ^V
    MISC,                            // ^W
    NOT,                             // ^X
    {scroll_command, 0},             // ^Y
    MISC,                            // ^Z
    MISC,                            // ^[ Escape
    NOT,                             // ^\ (backslash)
    MISC,                            // ^]
    MISC,                            // ^^
    {tilde_command, 0},              // ^_
    BASIC,                           // space
    MISC,                            // !
    {command_misc, A},               // "
    NOT,                             // #
    {motion_basic, M | I},           // $
    {motion_basic, M | I},           // %
    MISC,                            // &
    {motion_basic, M | L | A},       // '
    BASIC_LINES,                     // (
    BASIC_LINES,                     // )
    NOT,                             // *
    BASIC_LINES,                     // +
    {char_search_motion, M},         // ,
    BASIC_LINES,                     // -
    MISC,                            // .
    MISC,                            // /
    BASIC,                           // 0
    NOT,                             // 1
    NOT,                             // 2
    NOT,                             // 3
    NOT,                             // 4
    NOT,                             // 5
    NOT,                             // 6
    NOT,                             // 7
    NOT,                             // 8
    NOT,                             // 9
    MISC,                            // :
    {char_search_motion, M},         // ;
    MISC,                            // <
    NOT,                             // =
    MISC,                            // >
    MISC,                            // ?
    {command_misc, A},               // @
    INSERT,                          // A
    WORD,                            // B
    MISC,                            // C
    MISC,                            // D
    WORD_END,                        // E
    {char_search_motion, M | A},     // F
    BASIC_LINES,                     // G
    WINDOW_LINE,                     // H
    INSERT,                          // I
    MISC,                            // J
    NOT,                             // K
    WINDOW_LINE,                     // L
    WINDOW_LINE,                     // M
    BASIC,                           // N
    INSERT,                          // O
    MISC,                            // P
    NOT,                             // Q
    MISC,                            // R
    MISC,                            // S
    {char_search_motion, M | A},     // T
    NOT,                             // U
    NOT,                             // V
    WORD,                            // W
    {delete_char_command, 0},        // X
    MISC,                            // Y
    {command_misc, A},               // Z
    {motion_basic, M | L | A},       // [
    NOT,                             // backslash
    {motion_basic, M | L | A},       // ]
    BASIC,                           // ^
    BASIC_LINES,                     // _
    {motion_basic, M | A},           // backquote
    INSERT,                          // a
    WORD,                            // b
    MISC,                            // c
    MISC,                            // d
    WORD_END,                        // e
    {char_search_motion, M | I | A}, // f
    MISC,                            // g
    BASIC,                           // h
    INSERT,                          // i
    BASIC_LINES,                     // j
    BASIC_LINES,                     // k
    BASIC,                           // l
    {command_misc, A},               // m
    BASIC,                           // n
    INSERT,                          // o
    MISC,                            // p
    NOT,                             // q
    MISC,                            // r
    MISC,                            // s
    {char_search_motion, M | I | A}, // t
    MISC,                            // u
    NOT,                             // v
    WORD,                            // w
    {delete_char_command, 0},        // x
    MISC,                            // y
    {z_command, A},                  // z
    BASIC_LINES,                     // {
    BASIC,                           // |
    BASIC_LINES,                     // }
    {tilde_command, 0},              // ~
    NOT,                             // DEL
};

// The console's special keys, from K_HELP on.  No key makes 0xD001 or 0xD008;
// their entries stand for u and ^^.
const NormalCommand extended_table[13] = {
    MISC,                     // Help
    MISC,                     // 0xD001: as u
    INSERT,                   // Insert: as i
    BASIC_LINES,              // Home
    BASIC_LINES,              // Up
    BASIC_LINES,              // Down
    BASIC,                    // Left
    BASIC,                    // Right
    MISC,                     // 0xD008: as ^^
    {page_command, 0},        // Page Down
    {page_command, 0},        // Page Up
    BASIC_LINES,              // End
    {delete_char_command, 0}, // Delete: as x
};

} // namespace

NormalCommand lookup_command(int32_t key) {
    if (key >= 0 && key < 128) return normal_table[key];
    if (is_key_code(key) && param_value(P_EXTENDEDKEY)) return extended_table[key - K_HELP];
    return {nullptr, 0};
}
