#include "spell/spell_languages.h"

#include <algorithm>

namespace {

bool isRegionOf(const std::string& offered, const std::string& requested) {
  return offered.size() > requested.size() && offered.starts_with(requested) &&
         offered[requested.size()] == '_';
}

const std::string* resolveLanguage(const std::string& requested,
                                   const std::vector<std::string>& offered) {
  auto match = std::ranges::find(offered, requested);
  if (match == offered.end()) {
    match = std::ranges::find_if(
        offered, [&](const std::string& language) { return isRegionOf(language, requested); });
  }
  return match == offered.end() ? nullptr : &*match;
}

}  // namespace

std::vector<std::optional<std::string>> candidateLanguages(
    const std::vector<std::string>& requested, const std::vector<std::string>& offered) {
  std::vector<std::optional<std::string>> candidates;
  candidates.reserve(requested.size());
  for (const auto& language : requested) {
    if (const std::string* resolved = resolveLanguage(language, offered)) {
      candidates.emplace_back(*resolved);
    }
  }
  if (candidates.empty()) candidates.emplace_back(std::nullopt);
  return candidates;
}
