// SHA-1, by which libFuzzer names the inputs it saves.
#pragma once

#include <cstddef>
#include <cstdint>

// 40 lower-case hexadecimal digits and a NUL.
constexpr size_t SHA1_HEX_SIZE = 41;

// Allocates nothing, as it may run in a signal handler (sandbox.cpp).
void sha1_hex(const uint8_t *data, size_t size, char out[SHA1_HEX_SIZE]);
