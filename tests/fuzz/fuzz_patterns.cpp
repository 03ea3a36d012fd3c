// Arbitrary patterns in each dialect against arbitrary lines, and arbitrary
// substitution templates.  The input: a byte of settings, the pattern, a
// NUL, the template, a NUL, then the lines.  A match that would take too
// long must give up within its budget (the fuzzer's time-out catches one
// that does not).
#include <cstdint>

#include "params/params.h"
#include "patterns/regex.h"
#include "patterns/search.h"
#include "tests/fuzz/session.h"
#include "text/growstring.h"
#include "text/model.h"

namespace {

// The template must not end the command line early, nor start another.
std::string as_argument(std::string text) {
    for (char &c : text)
        if (c == '\n' || c == '\r' || c == '|' || c == '/') c = ' ';
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzInput in = {data, size, 0};
    unsigned settings = input_byte(&in);
    std::string pattern = input_until(&in, 0);
    std::string replacement = input_until(&in, 0);
    std::string lines(reinterpret_cast<const char *>(data + in.pos), size - in.pos);
    if (!session_start(8, 40, {{"f", lines}}, {"f"})) return 0;

    const char *const dialects[] = {"tags", "grep", "egrep"};
    std::string set = std::string("set rt=") + dialects[settings % 3] + ((settings & 4) ? " magic" : " nomagic") +
                      ((settings & 8) ? " ic" : " noic") + ((settings & 16) ? " ws" : " nows");
    if (!session_ex(set)) return 0;

    // Straight through the compiler and the matcher, line by line.
    std::u16string typed = session_text(reinterpret_cast<const uint8_t *>(pattern.data()), pattern.size());
    std::u16string text = session_text(reinterpret_cast<const uint8_t *>(replacement.data()), replacement.size());
    const char16_t *cursor = typed.c_str();
    char16_t *internal = translate_pattern(&cursor, 0);
    if (internal) {
        if (RegexProgram *program = regex_compile(internal)) {
            GrowString out = {};
            for (Line *l : lines_from(current_buffer->first, current_buffer->tail))
                if (regex_exec(program, l->text, true)) regsubst(program, text.c_str(), &out);
            gs_free(&out);
            free_mem(program);
        }
        free_mem(internal);
    }

    // And as the commands use them: searches both ways, a substitution
    // with the template on every line, a global command.
    std::string delimited = as_argument(pattern);
    if (!session_ex("/" + delimited)) return 0;
    if (!session_ex("?" + delimited)) return 0;
    if (!session_ex("%s/" + delimited + "/" + as_argument(replacement) + "/g")) return 0;
    if (!session_ex("g/" + delimited + "/s//" + as_argument(replacement) + "/")) return 0;
    session_ex("&&");
    return 0;
}
