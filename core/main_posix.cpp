// The program's entry point on POSIX: the locale from the environment, the
// arguments in UTF-16, then the editor.
#include <clocale>
#include <string>
#include <unistd.h>
#include <vector>

#include "console/locale.h"
#include "console/platform.h"
#include "console/posix.h"
#include "core/cmdargs.h"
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

    // What only asks needs no terminal: qom --version in a script.
    answer_info_request(argc, args.data());
    // Keys are read from standard input, so without a terminal there the
    // editor cannot run; a wrong command line still earns the usage text.
    if (!isatty(0)) {
        StartArgs start;
        if (!read_command_line(nullptr, argc, args.data(), &start)) usage();
        platform_write_error(u"qom: standard input is not a terminal\n");
        platform_exit(1);
    }
    editor_main(argc, args.data());
}
