// Arbitrary bytes read as a file under every format, code type and code
// page, then written back unedited: the file must come back byte for byte
// (a text file's last line with its line end added), or the write must be
// refused with what it would lose, the file untouched.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/fuzz/session.h"

namespace {

const char *const FORMATS[] = {"cstring", "macintosh", "dos", "qnx", "tos", "unix"};
const char *const CODETYPES[] = {"multibyte", "unicode", "binary"};
const int CODEPAGES[] = {65001, 1252, 932, 936, 949, 950, 1251, 437};

// The refusals name what the read could not keep.
bool names_a_loss(const std::string &message) {
    return message.find("use ! to write anyway") != std::string::npos &&
           (message.find("null character") != std::string::npos || message.find(" NUL") != std::string::npos ||
            message.find("odd last byte") != std::string::npos || message.find("Ctrl-Z") != std::string::npos ||
            message.find("second spellings") != std::string::npos ||
            message.find("alone, not CR LF") != std::string::npos);
}

// The code type the read reports ("f" [unicode,dos] ...), which is not
// always the one asked for: a file that "unicode" finds no byte-order mark
// in is read in the code page.  A message of another shape reports none,
// and the one asked for stands.
std::string codetype_read(const std::string &message, const char *asked) {
    const std::string before = "\"f\" [";
    if (message.compare(0, before.size(), before) != 0) return asked;
    size_t comma = message.find(',', before.size());
    return comma == std::string::npos ? asked : message.substr(before.size(), comma - before.size());
}

// "dos" reads a Ctrl-Z as the end of the file and never writes one: a file
// that ends with it comes back without it.  Read as "unicode" the mark is a
// 16-bit unit, in the byte order a byte-order mark FE FF says.
std::string without_end_mark(const std::string &bytes, const char *format, const std::string &codetype) {
    if (std::string(format) != "dos") return bytes;
    std::string mark = "\x1A";
    if (codetype == "unicode")
        mark = bytes.compare(0, 2, "\xFE\xFF") == 0 ? std::string("\0\x1A", 2) : std::string("\x1A\0", 2);
    bool marked = bytes.size() >= mark.size() && bytes.compare(bytes.size() - mark.size(), mark.size(), mark) == 0;
    return marked ? bytes.substr(0, bytes.size() - mark.size()) : bytes;
}

std::string shown(const std::string &bytes) {
    std::string out;
    char hex[8];
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

[[noreturn]] void fault(const char *what, const std::string &setting, const std::string &message,
                        const std::string &bytes = "", const std::string &after = "") {
    std::fprintf(stderr, "%s under %s; the editor said [%s]\nread  [%s]\nwrote [%s]\n", what, setting.c_str(),
                 message.c_str(), shown(bytes).c_str(), shown(after).c_str());
    std::abort();
}

} // namespace

// The input's first byte picks the format, code type and code page (all
// of them, one after another, when it is 0xFF); the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char *>(data + 1), size - 1);
    if (!session_start(10, 40, {}, {})) return 0;
    int n = 0;
    for (int format_index = 0; format_index < 6; format_index++) {
        const char *format = FORMATS[format_index];
        for (const char *codetype : CODETYPES) {
            for (int codepage : CODEPAGES) {
                if (data[0] != 0xFF && n++ != data[0] % 144) continue;
                std::string setting =
                    std::string("fmt=") + format + " ct=" + codetype + " cp=" + std::to_string(codepage);
                std::ofstream("f", std::ios::binary | std::ios::trunc) << bytes;
                if (!session_ex("set " + setting) || !session_ex("e! f")) fault("the editor ended", setting, "");
                std::string read = session_message();
                if (!session_ex("w")) fault("the write ended the editor", setting, "");
                std::string after;
                if (!session_file("f", &after)) fault("the file is gone", setting, session_message());
                // A last line a text file left incomplete is written with
                // its terminator, as every line of text is; a binary file
                // comes back without it, as it was.
                const std::string read_as = codetype_read(read, codetype);
                const std::string kept = without_end_mark(bytes, format, read_as);
                bool completed = read_as != "binary" && read.find("(incomplete last line)") != std::string::npos &&
                                 after.size() > kept.size() && after.size() <= kept.size() + 4 &&
                                 after.compare(0, kept.size(), kept) == 0;
                if (after != bytes && after != kept && !completed)
                    fault("the file came back changed", setting, read + "; then " + session_message(), bytes, after);
                std::string message = session_message();
                if (message.find("use ! to write anyway") == std::string::npos) continue;
                if (!names_a_loss(message)) fault("a refusal names no loss", setting, message);
                // What the refusal guarded is real: the write it held back
                // changes the file.
                if (!session_ex("w!")) fault("the write ended the editor", setting, "");
                if (!session_file("f", &after)) fault("the file is gone", setting, session_message());
                if (after == bytes) fault("a refused write changed nothing", setting, message, bytes, after);
            }
        }
    }
    return 0;
}
