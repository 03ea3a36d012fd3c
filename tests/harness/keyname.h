// The text notation of keys, read and printed both ways: "a", "<Esc>",
// "<C-v>", "<Up>", "<lt>" for "<" itself.  Scenario files and test tables
// are written in it.  The keys between "<Paste>" and "<PasteEnd>" come as
// a terminal's paste does, with CONSOLE_PASTED added.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A key, or KEY_WAIT for a pause long enough for every time-out.
constexpr int32_t KEY_WAIT = -1;

// Parses UTF-8 text in the notation; false (with the offending part in error)
// when a <...> name is unknown.
bool parse_keys(const std::string &text, std::vector<int32_t> *keys, std::string *error);
std::string keys_text(const std::vector<int32_t> &keys);
