// Ex commands.
#pragma once

struct Window;

void ex_execute(const char16_t *text, bool report);
bool ex_next(Window *window, int count, char16_t **names, bool bang);
