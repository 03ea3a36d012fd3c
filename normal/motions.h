// The motion steps the motion groups share between their files.
#pragma once

#include <cstdint>

#include "text/model.h"

// next_char and prev_char taking a surrogate pair as the one character it
// is, with the same answers.
CharStep char_forward(Position *pos);
CharStep char_back(Position *pos);
// The bracket matching the one at or after the cursor, or null.
Position *match_bracket();
// Moves count occurrences of pattern away, setting the context mark; false
// when even the first search finds nothing.
bool pattern_motion(const char16_t *pattern, bool backward, int32_t count);
