#include "tests/harness/keyname.h"

#include <cctype>
#include <cstdio>

#include "console/console.h"
#include "console/keys.h"

namespace {

struct NamedKey {
    const char *name;
    int32_t key;
};

// The keys that are characters; the special keys go by the editor's own
// names (console/keynames.cpp), where <Del> is the Delete key: here it is
// the character 127, which comes first.  The first entry for a key is the
// one printed.
constexpr NamedKey named_keys[] = {
    {"Esc", KEY_ESCAPE}, {"CR", CTRL_M}, {"Enter", CTRL_M}, {"NL", CTRL_J}, {"BS", CTRL_H},     {"Tab", CTRL_I},
    {"Space", 32},       {"lt", '<'},    {"Del", KEY_DEL},  {"Nul", 0},     {"Wait", KEY_WAIT},
};

int32_t special_key_of(const std::string &name) {
    std::u16string wide(name.begin(), name.end());
    return special_key_named(wide.c_str(), static_cast<int32_t>(wide.size()));
}

std::string special_name(int32_t key) {
    const char16_t *name = special_key_name(key);
    std::string out;
    for (; name && *name; ++name) out += static_cast<char>(*name);
    return out;
}

bool same_name(const std::string &a, const char *b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; i++)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

bool lookup(const std::string &name, int32_t *key) {
    if (name.size() == 3 && (name[0] == 'C' || name[0] == 'c') && name[1] == '-') {
        int c = std::tolower(static_cast<unsigned char>(name[2]));
        if (c >= 'a' && c <= 'z')
            *key = c - 'a' + 1;
        else if (c >= '@' && c <= '_')
            *key = c - '@';
        else if (c == '?')
            *key = 127;
        else
            return false;
        return true;
    }
    if (name.size() > 2 && (name[0] == 'U' || name[0] == 'u') && name[1] == '+') {
        *key = static_cast<int32_t>(std::stoul(name.substr(2), nullptr, 16));
        return true;
    }
    for (const NamedKey &k : named_keys)
        if (same_name(name, k.name)) {
            *key = k.key;
            return true;
        }
    *key = special_key_of(name);
    return *key != 0;
}

// One UTF-8 character at text[i] as UTF-16 code units.
void utf8_char(const std::string &text, size_t *i, std::vector<int32_t> *keys) {
    unsigned char c = static_cast<unsigned char>(text[*i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    (*i)++;
    for (int k = 0; k < extra && *i < text.size(); k++, (*i)++) cp = (cp << 6) | (text[*i] & 0x3F);
    if (cp >= 0x10000) {
        cp -= 0x10000;
        keys->push_back(static_cast<int32_t>(0xD800 + (cp >> 10)));
        keys->push_back(static_cast<int32_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        keys->push_back(static_cast<int32_t>(cp));
    }
}

void append_utf8(std::string *out, uint32_t cp) {
    if (cp < 0x80) {
        *out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out += static_cast<char>(0xC0 | (cp >> 6));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out += static_cast<char>(0xE0 | (cp >> 12));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string key_name(int32_t key) {
    if (key == '<') return "<lt>";
    if (key < 32 || key >= 127)
        for (const NamedKey &k : named_keys)
            if (k.key == key) return std::string("<") + k.name + ">";
    if (is_key_code(key) && special_key_name(key)) return "<" + special_name(key) + ">";
    if (key >= 1 && key < 32) return std::string("<C-") + static_cast<char>('a' + key - 1) + ">";
    if ((key >= 0xD800 && key < 0xE000) || key > 0xFFFF) {
        char buf[16];
        snprintf(buf, sizeof buf, "<U+%04X>", static_cast<unsigned>(key));
        return buf;
    }
    std::string out;
    append_utf8(&out, static_cast<uint32_t>(key));
    return out;
}

} // namespace

bool parse_keys(const std::string &text, std::vector<int32_t> *keys, std::string *error) {
    size_t i = 0;
    int32_t pasted = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t close = text.find('>', i + 1);
            std::string name = close == std::string::npos ? std::string() : text.substr(i + 1, close - i - 1);
            int32_t key;
            if (same_name(name, "Paste") || same_name(name, "PasteEnd")) {
                pasted = name.size() == 5 ? CONSOLE_PASTED : 0;
                i = close + 1;
                continue;
            }
            if (close != std::string::npos && lookup(name, &key)) {
                keys->push_back(key < 0 ? key : key | pasted);
                i = close + 1;
                continue;
            }
            if (error) *error = text.substr(i, close == std::string::npos ? std::string::npos : close - i + 1);
            return false;
        }
        size_t first = keys->size();
        utf8_char(text, &i, keys);
        for (size_t k = first; k < keys->size(); k++) (*keys)[k] |= pasted;
    }
    return true;
}

std::string keys_text(const std::vector<int32_t> &keys) {
    std::string out;
    for (int32_t k : keys) out += key_name(k);
    return out;
}
