// File access and character conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct Window;

constexpr size_t TEXT_BLOCK = 65536;

// An open text file.  Bytes move between the stream and the block a whole
// block at a time; characters are served from, or gathered in, the units.
struct TextFile {
    FILE *stream;     // binary, unbuffered: the block is the buffer
    int32_t codetype; // the one in force, which may differ from the one asked for
    int32_t pushed;   // the pushed-back character, -1 when none
    int32_t pending;  // reading: bytes at the block's front not yet converted (a character cut
                      // by the end of the last block, or a block not yet converted)
    bool writing;
    bool at_end; // the stream has given its last byte
    bool failed; // a write did not store every byte
    size_t unit_pos;
    size_t unit_count;
    unsigned char bytes[TEXT_BLOCK];
    char16_t units[TEXT_BLOCK];
};

TextFile *text_open(const char16_t *path, const char16_t *mode, int32_t codetype);
int text_close(TextFile *file);
int32_t text_getc(TextFile *file);
void text_ungetc(int32_t c, TextFile *file);
char16_t *text_gets(char16_t *buffer, int32_t n, TextFile *file);
int32_t text_putc(int32_t c, TextFile *file);
int32_t text_puts(const char16_t *s, TextFile *file);

// The file system, by UTF-16 name.
bool file_exists(const char16_t *path);
bool file_writable(const char16_t *path);
bool file_delete(const char16_t *path);
// The C library's stream; mode as for fopen.
FILE *file_open(const char16_t *path, const char *mode);

bool check_codepage(Window *window, intptr_t value, bool report);
