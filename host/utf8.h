// utf8.h -- the UTF-8 check the host applies to every string it makes.
#ifndef TOVIK_HOST_UTF8_H_
#define TOVIK_HOST_UTF8_H_

#include <string_view>

namespace tovik::host {

// IsValidUtf8 reports whether |bytes| is well-formed UTF-8: no stray
// continuation bytes, no truncated sequences, no overlong forms, no
// surrogates, nothing above U+10FFFF. Zero bytes are valid.
bool IsValidUtf8(std::string_view bytes);

}  // namespace tovik::host

#endif  // TOVIK_HOST_UTF8_H_
