// Case mapping of UTF-16 text. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Replaces out by the full Unicode lower case of text (ICU root locale, so the
// same whatever the user's locale; the result may be longer than text, as for
// U+0130); text unchanged if ICU cannot map it. Both in UTF-16 units; out keeps
// its storage for the next call.
void lowerCase(std::u16string_view text, std::u16string& out);
// The same for UTF-8 text, the result in UTF-16: most words are ASCII and go
// from their bytes to their lower case in one step.
void lowerCaseUtf8(std::string_view text, std::u16string& out);

}  // namespace platform
