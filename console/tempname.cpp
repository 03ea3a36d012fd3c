// Names for temporary and preserve files: the base's last component in the
// home directory, with a three-character suffix that makes it new.
#include "console/process.h"
#include "console/process_platform.h"
#include "files/private.h"
#include "files/replacement.h"
#include "files/textfile.h"
#include "text/growstring.h"
#include "text/model.h"

namespace {

constexpr int LAST_SUFFIX = 0xFFF;
constexpr uint32_t BEGIN_CANDIDATES = 100;

// The counter in three hexadecimal digits, leading zeros shown as '$'.
bool append_suffix(GrowString *name, int counter) {
    static const char16_t digits[] = u"0123456789abcdef";
    char16_t suffix[4] = {};
    for (int i = 2; i >= 0; i--, counter >>= 4) suffix[i] = digits[counter & 0xF];
    for (int i = 0; i < 3 && suffix[i] == u'0'; i++) suffix[i] = u'$';
    return gs_putc(name, u'.') && gs_format(name, u"%s", suffix);
}

// The place's directory.
bool start_folder(GrowString *name, TempPlace place) {
    return place == TEMP_HOME ? home_directory(name) : fallback_directory(name);
}

// The directory and the base's last component; the length of that stem.
bool start_name(GrowString *name, const char16_t *base, TempPlace place) {
    return start_folder(name, place) && gs_format(name, u"%s", last_component(base));
}

} // namespace

char16_t *temp_name(const char16_t *base) {
    GrowString name = {};
    if (!start_name(&name, base, TEMP_HOME)) {
        gs_free(&name);
        return nullptr;
    }
    uint32_t stem = name.length;
    char16_t *result = nullptr;
    for (int counter = 0; counter <= LAST_SUFFIX; counter++) {
        name.length = stem;
        if (!append_suffix(&name, counter)) break;
        const char16_t *text = gs_text(&name);
        if (counter == LAST_SUFFIX || !file_exists(text)) {
            result = dup_string(text);
            break;
        }
    }
    gs_free(&name);
    return result;
}

// Whatever holds a name, even a link that leads nowhere, only moves the
// file on to the next suffix: the first name nothing holds is claimed by
// creating it.
FILE *temp_create(const char16_t *base, TempPlace place, char16_t **created) {
    *created = nullptr;
    GrowString name = {};
    FILE *stream = nullptr;
    if (start_name(&name, base, place)) {
        uint32_t stem = name.length;
        bool taken = true;
        for (int counter = 0; counter <= LAST_SUFFIX && taken && !stream; counter++) {
            name.length = stem;
            if (!append_suffix(&name, counter)) break;
            stream = file_create_private(gs_text(&name), &taken);
        }
        if (stream) {
            *created = dup_string(gs_text(&name));
            if (!*created) {
                std::fclose(stream);
                file_delete(gs_text(&name));
                stream = nullptr;
            }
        }
    }
    gs_free(&name);
    return stream;
}

FILE *temp_begin(const char16_t *base, TempPlace place, char16_t **created) {
    *created = nullptr;
    GrowString path = {};
    FILE *stream = nullptr;
    bool ready = start_folder(&path, place);
    size_t folder = path.length;
    ready = ready && gs_format(&path, u"%s", last_component(base));
    bool taken = true;
    for (uint32_t n = 1; ready && n <= BEGIN_CANDIDATES && taken && !stream; n++) {
        char16_t *name = beside_name(gs_text(&path), folder, n);
        if (!name) break;
        stream = file_create_private(name, &taken);
        if (stream)
            *created = name;
        else
            free_mem(name);
    }
    gs_free(&path);
    return stream;
}

char16_t *temp_finish(const char16_t *temp, const char16_t *base, TempPlace place) {
    GrowString name = {};
    char16_t *placed = nullptr;
    if (start_name(&name, base, place)) {
        uint32_t stem = name.length;
        bool taken = true;
        for (int counter = 0; counter <= LAST_SUFFIX && taken && !placed; counter++) {
            name.length = stem;
            char16_t *candidate = append_suffix(&name, counter) ? dup_string(gs_text(&name)) : nullptr;
            if (!candidate) break;
            if (file_rename_new(temp, candidate, &taken))
                placed = candidate;
            else
                free_mem(candidate);
        }
    }
    gs_free(&name);
    return placed;
}

char16_t *temp_folder(TempPlace place) {
    GrowString folder = {};
    char16_t *copy = start_folder(&folder, place) ? dup_string(gs_text(&folder)) : nullptr;
    gs_free(&folder);
    return copy;
}
