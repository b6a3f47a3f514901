// The system spell checker.
//
// Threads: used from the spell queue only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::int64_t kNotFound = INT64_MAX;

struct TextRange {
  std::int64_t location = kNotFound;  // UTF-16 units
  std::int64_t length = 0;
};

// Language identifiers the checker offers, in its own order.
std::vector<std::string> spellAvailableLanguages();
// The first misspelled word of text (UTF-8) in language (the checker's choice
// when none is given); location kNotFound when there is none. The range is in
// UTF-16 units of text, as every text range of the platform is.
TextRange spellCheck(std::string_view text, const std::optional<std::string>& language);

}  // namespace platform
