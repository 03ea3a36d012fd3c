// File access and character conversion.
#pragma once

#include <cstdint>

struct Window;

bool check_codepage(Window *window, intptr_t value, bool report);
