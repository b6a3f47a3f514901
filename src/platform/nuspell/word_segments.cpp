#include "platform/nuspell/word_segments.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

#include "platform/text_encoding.h"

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

// The UTF-16 length of well-formed UTF-8 bytes: one unit for each lead byte,
// two for the lead byte of a supplementary character.
std::int64_t utf16Length(std::string_view bytes) {
  std::int64_t units = 0;
  for (const char byte : bytes) {
    const auto unit = static_cast<unsigned char>(byte);
    if ((unit & 0xC0) != 0x80) units += unit >= 0xF0 ? 2 : 1;
  }
  return units;
}

// The range of bytes [start, end) of text in UTF-16 units.
TextRange utf16Range(std::string_view text, std::int64_t start, std::int64_t end) {
  const std::int64_t location = utf16Length(text.substr(0, static_cast<std::size_t>(start)));
  return {location, utf16Length(text.substr(static_cast<std::size_t>(start),
                                            static_cast<std::size_t>(end - start)))};
}

}  // namespace

TextRange firstUnknownWordBetweenBoundaries(
    std::string_view text, const std::function<bool(std::string_view word)>& isKnown) {
  const auto length = static_cast<std::int64_t>(text.size());
  // Word boundaries and UTF-16 positions need well-formed text.
  if (!isWellFormedUtf8(text))
    return firstUnknownWordBetweenBoundaries(sanitizeUtf8(text), isKnown);
  icu::BreakIterator* iterator = wordIterator();
  UErrorCode status = U_ZERO_ERROR;
  UText storage = UTEXT_INITIALIZER;
  const std::unique_ptr<UText, UTextCloser> utext(
      utext_openUTF8(&storage, text.data(), length, &status));
  if (iterator != nullptr) iterator->setText(utext.get(), status);
  if (iterator == nullptr || U_FAILURE(status)) {
    // Without word boundaries the whole text is one word.
    if (text.empty() || isKnown(text)) return {};
    return utf16Range(text, 0, length);
  }
  // Over UTF-8 text the boundaries are byte offsets.
  std::int32_t start = iterator->first();
  for (std::int32_t end = iterator->next(); end != icu::BreakIterator::DONE;
       start = end, end = iterator->next()) {
    if (iterator->getRuleStatus() != UBRK_WORD_NONE && !isKnown(text.substr(start, end - start))) {
      return utf16Range(text, start, end);
    }
  }
  return {};
}

}  // namespace platform::nuspell_checker
