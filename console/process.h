// Child processes and the ways the editor ends.
#pragma once

#include <cstdint>

int run_command(const char16_t *command_line);
bool ctrl_handler(uint32_t event);
void ctrl_handler_install();
void ctrl_handler_remove();
[[noreturn]] void editor_exit(int status);

struct Window;
// Replaces the filter range set by the "!" commands by the command's output.
void filter_lines(Window *window, const char16_t *command);
