#include "spell/known_words.h"

#include <algorithm>

#include "platform/spell_checker.h"
#include "platform/text_case.h"
#include "spell/spell_languages.h"

std::vector<bool> knownWords(const std::vector<std::string>& words,
                             const std::vector<std::string>& langs) {
  const auto candidates = candidateLanguages(langs, platform::spellAvailableLanguages());
  std::vector<bool> known;
  known.reserve(words.size());
  std::string buffer;
  for (const auto& word : words) {
    const std::string_view lowered = platform::lowerCaseUtf8(word, buffer);
    known.push_back(std::ranges::any_of(candidates, [&](const auto& language) {
      return platform::spellCheck(lowered, language).location == platform::kNotFound;
    }));
  }
  return known;
}
