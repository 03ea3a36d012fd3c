// The names of the special keys, the one table of them: the map commands
// read and list keys by these names, Ctrl-V writes them, and the tests'
// notation takes them from here.
#include <cstddef>

#include "console/keys.h"

namespace {

struct KeyName {
    const char16_t *name;
    int32_t key;
};

// The first name of a key is the one it is written with.
constexpr KeyName KEY_NAMES[] = {
    {u"Help", K_HELP},   {u"Insert", K_INSERT}, {u"Home", K_HOME},     {u"Up", K_UP},
    {u"Down", K_DOWN},   {u"Left", K_LEFT},     {u"Right", K_RIGHT},   {u"PageDown", K_PGDOWN},
    {u"PageUp", K_PGUP}, {u"End", K_END},       {u"Delete", K_DELETE}, {u"Del", K_DELETE},
};

char16_t folded(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool same_name(const char16_t *name, const char16_t *text, int32_t length) {
    int32_t i = 0;
    for (; i < length && name[i]; ++i)
        if (folded(name[i]) != folded(text[i])) return false;
    return i == length && name[i] == 0;
}

} // namespace

const char16_t *special_key_name(int32_t key) {
    for (const KeyName &k : KEY_NAMES)
        if (k.key == key) return k.name;
    return nullptr;
}

int32_t special_key_named(const char16_t *text, int32_t length) {
    for (const KeyName &k : KEY_NAMES)
        if (same_name(k.name, text, length)) return k.key;
    return 0;
}
