// The names of the new files that replace old ones.  A dot in front keeps
// one left by a crash out of the usual listings; the suffix tells whose it is.
#include "files/replacement.h"

#include "files/leftovers.h"
#include "text/model.h"

char16_t *beside_name(const char16_t *path, size_t folder_length, uint32_t n) {
    GrowString name = {};
    bool ok = true;
    for (size_t i = 0; ok && i < folder_length; i++) ok = gs_putc(&name, path[i]);
    ok = ok && gs_format(&name, u".%s.qom%u-%u~", path + folder_length, static_cast<int32_t>(own_process_id()),
                         static_cast<int32_t>(n));
    char16_t *copy = ok ? dup_string(gs_text(&name)) : nullptr;
    gs_free(&name);
    return copy;
}
