// Bytes in the locale's (or a code page's) encoding to UTF-16 and back,
// without loss: a byte that is not valid in the encoding becomes the code
// unit 0xDC00 + byte (U+DC80..U+DCFF) and converts back to the same byte.
// Arguments, environment values and file names all go through here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Code page 0 is the locale's own encoding (LC_CTYPE).
std::u16string to_utf16(std::string_view bytes, int32_t codepage = 0);
// Characters the encoding cannot hold become '?'; the escaped bytes
// U+DC80..U+DCFF become their byte again.
std::string from_utf16(std::u16string_view text, int32_t codepage = 0);
// As from_utf16, but answers false when some character had to become '?'.
bool from_utf16_exact(std::u16string_view text, std::string *out, int32_t codepage = 0);

// True when the locale's encoding is handled as UTF-8 (UTF-8 itself, and
// plain ASCII, which UTF-8 extends without changing a byte).
bool locale_is_utf8();
// The Windows code page number of a character set name (nl_langinfo's
// CODESET), 0 when it has none.
int32_t codepage_of_charset(const char *charset);
// The iconv name of a code page; never empty (unknown ones become "CPnnn").
std::string charset_of_codepage(int32_t codepage);
// Whether iconv can convert the code page to and from UTF-16.
bool codepage_supported(int32_t codepage);
