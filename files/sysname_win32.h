// Names as the system's wide file calls take them, in the long form past the
// old limit of 260 characters (files/longname.h).
#pragma once

#include <string>

std::wstring system_name(const char16_t *path);
// The name made absolute by the system's rules ("/" and "\" alike, "." and
// ".." resolved); the name itself when the system cannot tell.
std::wstring full_name(const char16_t *path);
