#include "platform/nuspell/nuspell_checker.h"

#include "platform/nuspell/dictionaries.h"
#include "platform/nuspell/word_segments.h"

namespace platform::nuspell_checker {

std::vector<std::string> availableLanguages() {
  return scanDictionaries();
}

TextRange check(std::string_view text, const std::optional<std::string>& language) {
  // With no dictionary nothing can be checked: the first word counts as
  // misspelled, so that no unknown word is claimed known.
  const nuspell::Dictionary* chosenDictionary = nullptr;
  if (language) {
    chosenDictionary = dictionary(*language);
  } else if (const auto chosen = defaultLanguage(scannedDictionaries())) {
    chosenDictionary = dictionary(*chosen);
  }
  return firstUnknownWord(text, [chosenDictionary](std::string_view word) {
    return chosenDictionary != nullptr && chosenDictionary->spell(word);
  });
}

}  // namespace platform::nuspell_checker
