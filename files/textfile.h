// File access and character conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct Window;

constexpr size_t TEXT_BLOCK = 65536;

// An open text file.  Bytes move between the stream and the block a whole
// block at a time; characters are served from, or gathered in, the units,
// and whole texts are encoded straight into the block.
struct TextFile {
    FILE *stream;     // binary, unbuffered: the block is the buffer
    int32_t codetype; // the one in force, which may differ from the one asked for
    int32_t codepage; // the one in force when the file was opened
    bool keeps_ascii; // ... and whether ASCII runs in it need no conversion
    int32_t pushed;   // the pushed-back character, -1 when none
    int32_t pending;  // reading: bytes at the block's front not yet converted (a character cut
                      // by the end of the last block, or a block not yet converted)
    bool writing;
    bool at_end;         // the stream has given its last byte
    bool failed;         // a write did not store every byte
    size_t bytes_held;   // writing: encoded bytes at the block's front not yet written
    size_t unstarted;    // writing: bytes written since the disk was last asked to take them
    bool to_disk;        // ... and whether to ask it as the file grows (the file will be synced)
    bool big_endian;     // unicode with the high byte first (the mark FE FF)
    bool odd_byte;       // reading unicode: the file ended in a lone byte, which is no character
    bool spelled_twice;  // reading: the code page has characters of two byte sequences ...
    bool other_spelling; // ... and one read here would be written in the other
    size_t unit_pos;
    size_t unit_count;
    unsigned char bytes[TEXT_BLOCK];
    char16_t units[TEXT_BLOCK];
};

// Reading, the file's byte-order mark decides between unicode in either
// order and the code type asked for; writing unicode, big_endian gives the
// high byte first.
TextFile *text_open(const char16_t *path, const char16_t *mode, int32_t codetype, bool big_endian = false);
int text_close(TextFile *file);
int32_t text_getc(TextFile *file);
void text_ungetc(int32_t c, TextFile *file);
char16_t *text_gets(char16_t *buffer, int32_t n, TextFile *file);
int32_t text_putc(int32_t c, TextFile *file);
int32_t text_puts(const char16_t *s, TextFile *file);

// Reading a block at a time: the units from unit_pos to unit_count are the
// file's next characters, for the caller to take by moving unit_pos.  Once
// they are all taken this converts the next block; false at the end.
bool text_next_block(TextFile *file);
// Writing into a stream already open for writing (binary), which the handle
// then owns; null (the stream closed) when even the byte-order mark fails.
TextFile *text_attach(FILE *stream, int32_t codetype, bool big_endian = false);
// Reading from a stream open for reading (binary) at its start, which the
// handle then owns, as text_open reads a file; null when memory ran out.
TextFile *text_attach_reading(FILE *stream, int32_t codetype);
// Encodes length characters and writes them.  With the multibyte code type
// a character the code page cannot hold becomes '?' and clears *exact.
bool text_write_text(TextFile *file, const char16_t *text, size_t length, bool *exact);
// The bytes of a short text (a line end) under the file's code type, for
// writing many times: how many of SHORT_ENCODING.
constexpr size_t SHORT_ENCODING = 16;
size_t text_encode_short(TextFile *file, const char16_t *text, size_t length, unsigned char *out);
// Writes a line: its text up to its terminating NUL, measured as it goes
// (*length), then the bytes of its end (as text_encode_short gave them).
bool text_write_line(TextFile *file, const char16_t *text, const unsigned char *end, size_t end_count, size_t *length,
                     bool *exact);
// Writes out everything gathered so far; false when any write failed.
bool text_flush(TextFile *file);

// The file system, by UTF-16 name.
bool file_exists(const char16_t *path);
bool file_writable(const char16_t *path);
bool file_is_directory(const char16_t *path);
// Whether a double quote can be part of a file name.
bool file_names_take_quotes();
bool file_delete(const char16_t *path);
// The C library's stream; mode as for fopen.
FILE *file_open(const char16_t *path, const char *mode);
// Starts putting what was written to the stream on the disk, without
// waiting, so that a sync at the end has less left to wait for.
void file_start_writeback(FILE *stream);
// The length of the file in bytes; -1 when there is none (or it is unknown).
int64_t file_length(const char16_t *path);
// Cuts the open file back to length bytes.
bool file_cut_back(FILE *stream, int64_t length);

bool check_codepage(Window *window, intptr_t value, bool report);
