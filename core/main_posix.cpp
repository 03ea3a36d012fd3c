// The program's entry point on POSIX: the locale from the environment, the
// arguments in UTF-16, then the editor.
#include <clocale>
#include <string>
#include <vector>

#include "console/locale.h"
#include "console/posix.h"
#include "core/startup.h"

int main(int argc, char **argv) {
    // A locale the environment names but the system lacks would leave the
    // editor in plain ASCII; UTF-8 is the better guess for a terminal.
    if (!setlocale(LC_ALL, "")) setlocale(LC_ALL, "C.UTF-8");
    posix_argv0 = argc > 0 ? argv[0] : nullptr;

    // The editor keeps the argument texts for its whole run.
    static std::vector<std::u16string> texts;
    static std::vector<char16_t *> args;
    texts.reserve(static_cast<size_t>(argc));
    for (int i = 0; i < argc; i++) texts.push_back(to_utf16(argv[i]));
    for (std::u16string &text : texts) args.push_back(text.data());
    args.push_back(nullptr);
    editor_main(argc, args.data());
}
