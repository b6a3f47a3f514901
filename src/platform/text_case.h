// Case mapping of UTF-16 and UTF-8 text. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Replaces out by the full Unicode lower case of text (ICU root locale, so the
// same whatever the user's locale; the result may be longer than text, as for
// U+0130); text unchanged if ICU cannot map it. Both in UTF-16 units; out keeps
// its storage for the next call.
void lowerCase(std::u16string_view text, std::u16string& out);
// The same mapping of UTF-8 text, the result in UTF-8: text itself when it is
// ASCII without capitals (no copy), else out, filled with the lower case.
// Ill-formed sequences are copied unchanged.
std::string_view lowerCaseUtf8(std::string_view text, std::string& out);

}  // namespace platform
