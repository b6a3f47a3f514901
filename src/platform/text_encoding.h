// Conversions between UTF-8 and UTF-16. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Whether bytes are well-formed UTF-8 throughout.
bool isWellFormedUtf8(std::string_view bytes);
// Replaces every ill-formed UTF-8 sequence by U+FFFD (one per maximal
// ill-formed subpart); NUL bytes stay as they are.
std::string sanitizeUtf8(std::string_view bytes);
// Well-formed UTF-8 to UTF-16.
std::u16string utf8ToUtf16(std::string_view utf8);
// The same into out, which keeps its storage for the next call.
void utf8ToUtf16(std::string_view utf8, std::u16string& out);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);

}  // namespace platform
