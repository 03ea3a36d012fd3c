// What a dead process left: found by name, removed at start-up.  A leftover
// is never the only copy of anything: a preserve copy or a file is given up
// for its new version only once that is whole and has taken its name, so
// what a kill leaves under a temporary name is a part, or at most a whole
// copy of what the kill a moment earlier would have lost.  The file or copy
// it was to replace is still whole under its own name.
#include "files/leftovers.h"

#include <string>
#include <vector>

#include "console/process.h"
#include "files/replacement.h"
#include "text/model.h"

namespace {

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The digits that end before end, read backwards; false for none or too many.
bool number_before(const char16_t *name, size_t *end, uint32_t *value) {
    size_t start = *end;
    while (start > 0 && is_digit(name[start - 1])) start--;
    if (start == *end || *end - start > 10) return false;
    uint64_t n = 0;
    for (size_t i = start; i < *end; i++) n = n * 10 + static_cast<uint64_t>(name[i] - u'0');
    if (n > UINT32_MAX) return false;
    *value = static_cast<uint32_t>(n);
    *end = start;
    return true;
}

bool ends_with_at(const char16_t *name, size_t end, const char16_t *tail) {
    size_t length = wstr_len(tail);
    return end >= length && wstr_ncmp(name + end - length, tail, length) == 0;
}

void add_folder(std::vector<std::u16string> *folders, std::u16string folder) {
    for (const std::u16string &f : *folders)
        if (f == folder) return;
    folders->push_back(std::move(folder));
}

void add_temp_folder(std::vector<std::u16string> *folders, TempPlace place) {
    char16_t *folder = temp_folder(place);
    if (folder) add_folder(folders, folder);
    free_mem(folder);
}

} // namespace

// ".", a name of at least one character, ".qom", the writer, "-", the
// candidate's number, "~".
uint32_t leftover_writer(const char16_t *name) {
    size_t end = wstr_len(name);
    if (end == 0 || name[0] != u'.' || name[end - 1] != u'~') return 0;
    end--;
    uint32_t n = 0, pid = 0;
    if (!number_before(name, &end, &n) || end == 0 || name[end - 1] != u'-') return 0;
    end--;
    if (!number_before(name, &end, &pid) || !ends_with_at(name, end, u".qom")) return 0;
    return end - 4 >= 2 ? pid : 0;
}

void remove_leftovers(char16_t *const *files, int32_t count) {
    std::vector<std::u16string> folders;
    add_temp_folder(&folders, TEMP_HOME);
    add_temp_folder(&folders, TEMP_FALLBACK);
    for (int32_t i = 0; i < count; i++) add_folder(&folders, std::u16string(files[i], path_folder_length(files[i])));
    for (const std::u16string &folder : folders) remove_leftovers_in(folder.c_str());
}
