#include "platform/nuspell/word_segments.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

namespace platform::nuspell_checker {

namespace {

// Creating a break iterator costs far more than one word's check, so each
// thread makes one and keeps it; null when ICU cannot make it.
icu::BreakIterator* wordIterator() {
  thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> created(
        icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    return U_SUCCESS(status) ? std::move(created) : nullptr;
  }();
  return iterator.get();
}

struct UTextCloser {
  void operator()(UText* text) const { utext_close(text); }
};

bool isAsciiLetterOrDigit(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
         (unit >= u'0' && unit <= u'9');
}

}  // namespace

TextRange firstUnknownWord(std::u16string_view text,
                           const std::function<bool(std::u16string_view word)>& isKnown) {
  // Most texts are one plain word. No word boundary falls between ASCII
  // letters and digits (UAX #29, rules WB5 and WB8 to WB10), so such a text
  // is a single word, found without the iterator.
  if (!text.empty() && std::ranges::all_of(text, isAsciiLetterOrDigit)) {
    if (isKnown(text)) return {};
    return {0, static_cast<std::int64_t>(text.size())};
  }
  icu::BreakIterator* iterator = wordIterator();
  UErrorCode status = U_ZERO_ERROR;
  UText storage = UTEXT_INITIALIZER;
  const std::unique_ptr<UText, UTextCloser> utext(
      utext_openUChars(&storage, text.data(), static_cast<int64_t>(text.size()), &status));
  if (iterator != nullptr) iterator->setText(utext.get(), status);
  if (iterator == nullptr || U_FAILURE(status)) {
    // Without word boundaries the whole text is one word.
    if (text.empty() || isKnown(text)) return {};
    return {0, static_cast<std::int64_t>(text.size())};
  }
  std::int32_t start = iterator->first();
  for (std::int32_t end = iterator->next(); end != icu::BreakIterator::DONE;
       start = end, end = iterator->next()) {
    if (iterator->getRuleStatus() != UBRK_WORD_NONE && !isKnown(text.substr(start, end - start))) {
      return {start, end - start};
    }
  }
  return {};
}

}  // namespace platform::nuspell_checker
