// The Windows entry point: the command line arrives as UTF-16 already.
#include "core/startup.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 code units");

extern "C" int wmain(int argc, wchar_t **argv) { editor_main(argc, reinterpret_cast<char16_t **>(argv)); }
