// Normal-mode commands and motions.
#pragma once

#include <cstdint>

struct Window;

int normal_command(int32_t key);
void goto_line(Window *window, int32_t line);
