// How a 16-bit character shows on the console and how many columns it takes.
#pragma once

#include <cstdint>

constexpr char16_t WIDE_FILLER = 0xFFFF; // extra columns of a wide character

void UnicodeInit();
// Goes up with every UnicodeInit: widths measured before may differ after,
// so whatever was laid out with them is stale.
extern uint32_t char_display_generation;
// Platform probe: the column the console's cursor reaches after writing c.
void ProbeBufferInit();
int ProbeWidth(char16_t c);
// Answers the width in columns; when form is given it receives the display
// form (not terminated), whose length equals the result.  column < 0 forces
// the ^I form of a tab.
int CharDisplay(char16_t c, const char16_t **form, int column);
