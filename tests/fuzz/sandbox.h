// What every fuzz target runs the editor in: a private folder it may write
// in and nowhere else, no shell, and an end of the editor that comes back
// to the target instead of ending the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Makes the private folder (once), the current directory and the home.
const std::string &sandbox_folder();
// With false, no file can be written at all, not even in the folder.
void sandbox_allow_writes(bool allowed);
// The input at work, which libFuzzer may save under its artifact prefix
// while the editor runs (every input is noted on its way to the target).
void sandbox_input(const uint8_t *data, size_t size);
// Runs fn while the guards hold; false when the editor ended itself (as
// by ":q") before fn returned.
bool sandbox_run(void (*fn)(void *), void *arg);
// Removes every file of the private folder, leaving the folder.
void sandbox_clear();
