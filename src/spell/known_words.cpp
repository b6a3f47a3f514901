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
  std::u16string lowered;
  for (const auto& word : words) {
    platform::lowerCaseUtf8(word, lowered);
    known.push_back(std::ranges::any_of(candidates, [&](const auto& language) {
      return platform::spellCheck(lowered, language).location == platform::kNotFound;
    }));
  }
  return known;
}
