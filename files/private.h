// Files that hold the user's text outside the file being edited.
#pragma once

// Creates the file, or takes the existing one, so that only its owner may
// read or write it; the text layer then opens it as usual.  False when that
// cannot be done (also when the name is a symbolic link).
bool file_prepare_private(const char16_t *path);
