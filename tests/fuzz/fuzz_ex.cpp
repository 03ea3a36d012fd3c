// Arbitrary text as ex command lines, through the parser and the executor,
// on a small buffer.  No shell runs and no file is written (sandbox.h):
// the input is split into command lines at line ends.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/sandbox.h"
#include "tests/fuzz/session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text =
        "first line\n\tsecond (line) with [brackets]\n\nthird \xc3\xa9\xe4\xb8\xad \\ end\nfourth\nfifth\n";
    session_stop_after(STOP_AFTER_SECONDS);
    sandbox_allow_writes(true);
    if (!session_start(12, 50, {{"f", text}, {"g", "other\nfile\n"}, {"tags", "main\tf\t/third/\n"}}, {"f"})) return 0;
    sandbox_allow_writes(false);
    FuzzInput in = {data, size, 0};
    while (!input_done(&in))
        if (!session_ex(input_until(&in, '\n'))) break;
    sandbox_allow_writes(true);
    // Whatever the commands were, the files are as they were.
    std::string f, g;
    if (!session_file("f", &f) || f != text || !session_file("g", &g) || g != "other\nfile\n") {
        std::fprintf(stderr, "a file was written or removed with writes disabled\n");
        std::abort();
    }
    return 0;
}
