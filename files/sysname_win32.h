// Names as the system's wide file calls take them.  A name that does not fit
// the old limit of 260 characters is made absolute in the "\\?\" form, which
// the calls take up to 32767 characters long whatever the system's setting.
#pragma once

#include <string>

std::wstring system_name(const char16_t *path);
// The name made absolute by the system's rules ("/" and "\\" alike, "." and
// ".." resolved); the name itself when the system cannot tell.
std::wstring full_name(const char16_t *path);
