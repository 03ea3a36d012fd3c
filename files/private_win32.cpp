// A new file in the home directory takes that directory's access rights,
// which already keep other users out.
#include "files/private.h"

bool file_prepare_private(const char16_t *) { return true; }
