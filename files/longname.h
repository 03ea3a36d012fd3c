// The form in which a file name goes to the Windows file calls.  Past the
// old limit of 260 characters those calls take only the "\\?\" form, which
// the file system gets as it is: absolute, with backslashes and without "."
// or ".." parts, that is, the system's full form of the name.
#pragma once

#include <string>
#include <string_view>

// Whether the name can go as typed without asking for its full form: it is
// in the long or the device form already, or absolute and short.
bool name_goes_as_given(std::u16string_view name);
// The form for the calls, from the name as typed and its full form: the name
// itself while the full form is short; else the full form made long.
std::u16string long_name_form(std::u16string_view given, std::u16string_view full);
