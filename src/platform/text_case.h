// Case mapping of UTF-8 text. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The full Unicode lower case of text (ICU root locale, so the same whatever
// the user's locale; the result may be longer than text, as for U+0130), in
// UTF-8: text itself when it is ASCII without capitals (no copy), else out,
// filled with the lower case and kept for the next call. Ill-formed sequences
// are copied unchanged; text ICU cannot map stays as it is.
std::string_view lowerCaseUtf8(std::string_view text, std::string& out);

}  // namespace platform
