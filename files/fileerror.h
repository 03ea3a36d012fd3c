// Why a file operation failed, in the system's own words ("No space left on
// device"): the file layer notes the cause at the call that failed, before
// the tidying up after it (closing, deleting a half-made file) can change
// what the system says.
#pragma once

// Forgets the cause noted last; done before an operation whose failure is
// to be explained.
void file_error_clear();
// Notes why the system call just made failed, unless a cause is noted
// already: the first failure is the one that explains the rest.
void file_error_note();
// The cause noted since the last clear; null when none was.
const char16_t *file_error_reason();
