#include "platform/nuspell/nuspell_checker.h"

#include <unicode/ustring.h>

#include "platform/nuspell/dictionaries.h"
#include "platform/nuspell/word_segments.h"

namespace platform::nuspell_checker {

namespace {

constexpr std::size_t kKeptBufferSize = 64 * 1024;

// nuspell takes UTF-8; the buffer is kept so that a word costs no allocation
// of its own. Unpaired surrogates become U+FFFD.
std::optional<std::string_view> toUtf8(std::u16string_view word, std::string& buffer) {
  buffer.resize(word.size());
  std::size_t index = 0;
  while (index < word.size() && word[index] < 0x80) {
    buffer[index] = static_cast<char>(word[index]);
    ++index;
  }
  if (index == word.size()) return buffer;
  buffer.resize(word.size() * 3);
  std::int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(buffer.data(), static_cast<std::int32_t>(buffer.size()), &length, word.data(),
                     static_cast<std::int32_t>(word.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  return std::string_view(buffer.data(), length);
}

}  // namespace

std::vector<std::string> availableLanguages() {
  return scanDictionaries();
}

TextRange check(const std::u16string& text, const std::optional<std::string>& language) {
  // With no dictionary nothing can be checked: the first word counts as
  // misspelled, so that no unknown word is claimed known.
  const nuspell::Dictionary* chosenDictionary = nullptr;
  if (language) {
    chosenDictionary = dictionary(*language);
  } else if (const auto chosen = defaultLanguage(scannedDictionaries())) {
    chosenDictionary = dictionary(*chosen);
  }
  thread_local std::string utf8;
  const TextRange found = firstUnknownWord(text, [&](std::u16string_view word) {
    if (chosenDictionary == nullptr) return false;
    const auto utf8Word = toUtf8(word, utf8);
    return utf8Word && chosenDictionary->spell(*utf8Word);
  });
  // The room a huge word needed is let go, not kept for every later word.
  if (utf8.capacity() > kKeptBufferSize) {
    utf8.clear();
    utf8.shrink_to_fit();
  }
  return found;
}

}  // namespace platform::nuspell_checker
