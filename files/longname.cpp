// Long file names for the Windows file calls, decided apart from the calls
// themselves.
#include "files/longname.h"

namespace {

// Folders are held to 12 fewer characters than files (room for an 8.3 name),
// so a name shorter than that fits whatever it names.
constexpr size_t SHORT_ENOUGH = 260 - 12;

bool starts_with(std::u16string_view text, std::u16string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool in_long_form(std::u16string_view name) { return starts_with(name, u"\\\\?\\") || starts_with(name, u"\\\\.\\"); }

bool is_slash(char16_t c) { return c == u'\\' || c == u'/'; }

} // namespace

bool name_goes_as_given(std::u16string_view name) {
    if (in_long_form(name)) return true;
    bool absolute = name.size() >= 3 && name[1] == u':' && is_slash(name[2]);
    return absolute && name.size() < SHORT_ENOUGH;
}

std::u16string long_name_form(std::u16string_view given, std::u16string_view full) {
    if (full.size() < SHORT_ENOUGH || in_long_form(full)) return std::u16string(given);
    if (starts_with(full, u"\\\\")) return std::u16string(u"\\\\?\\UNC\\") + std::u16string(full.substr(2));
    if (full.size() >= 3 && full[1] == u':' && full[2] == u'\\')
        return std::u16string(u"\\\\?\\") + std::u16string(full);
    return std::u16string(given);
}
