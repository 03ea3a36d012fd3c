// The form of a buffer's file: the line-ending format and the code type it
// was read in and is written back in, whether its last line had a line end,
// and what that read could not keep.
// They belong to the buffer, so that reading or switching to one file never
// changes how another is read or written.
#pragma once

#include <cstdint>

struct Buffer;
struct Window;

constexpr uint32_t FORM_KNOWN = 1;          // format and code type hold
constexpr uint32_t FORM_BIG_ENDIAN = 2;     // unicode with the high byte first
constexpr uint32_t FORM_LOST_ODD_BYTE = 4;  // the lone last byte of a UTF-16 file
constexpr uint32_t FORM_LOST_AFTER_EOF = 8; // what followed the end-of-file character
constexpr uint32_t FORM_LOST_SPELLING = 16; // a character the code page would write in other bytes
constexpr uint32_t FORM_LOST = FORM_LOST_ODD_BYTE | FORM_LOST_AFTER_EOF | FORM_LOST_SPELLING;
// The file's last line had no line end.  No loss: a text file gets its
// line end, and a binary one is written without it (buffer_open_end).
constexpr uint32_t FORM_NO_LAST_END = 32;
// The file began with a byte-order mark, and so is read as UTF-16 whatever
// the code type asked for.
constexpr uint32_t FORM_MARKED = 64;

// What a read found out about a file.
struct FileForm {
    int32_t format;
    int32_t codetype;
    uint32_t flags; // FORM_BIG_ENDIAN, FORM_NO_LAST_END, FORM_MARKED, FORM_LOST_*
    int32_t lost_nuls;
    // Lines ended by CR alone and by LF alone under a format that wants
    // both, which a write ends with both.
    int32_t lone_cr;
    int32_t lone_lf;
};

// A file that shows no line end of its own (a new file, an empty one, one
// line without a terminator): the "format" and "codetype" defaults, which
// are the user's settings or else the system's own line end.
FileForm default_form();
// The format a read starts from: a single-character format the user chose
// holds; otherwise "dos", whose first line tells which one the file uses.
int32_t reading_format();

int32_t buffer_format(const Buffer *buffer);
int32_t buffer_codetype(const Buffer *buffer);
bool buffer_big_endian(const Buffer *buffer);
// Whether the buffer's last line is written without its line end: a binary
// file that had none gets none, whatever was done to its lines, so that its
// bytes come back as they were.  A file of text gets its line end, as
// every line of text has one.
bool buffer_open_end(const Buffer *buffer);
const char16_t *buffer_format_name(const Buffer *buffer);
const char16_t *buffer_codetype_name(const Buffer *buffer);
// Makes the buffer's form the current selection (files/format.h).
void select_buffer_form(const Buffer *buffer);

// The buffer now holds what was read in that form.
void buffer_take_form(Buffer *buffer, const FileForm &form);
// The user's choice for the buffer, for its next write.
void buffer_set_format(Buffer *buffer, int32_t format);
void buffer_set_codetype(Buffer *buffer, int32_t codetype);

// Writing the buffer over its own file would lose for good what its read
// dropped: refused with what would be lost, unless forced.
bool write_keeps_what_was_read(Window *window, const char16_t *path, bool force);
// The buffer was written whole to the path; once that is its own file,
// nothing of it is lost any more.
void form_written(Buffer *buffer, const char16_t *path);
// The buffer is to take another name: a file it names anew was never read,
// so nothing of it is lost by writing it.
void form_renamed(Buffer *buffer, const char16_t *path);
