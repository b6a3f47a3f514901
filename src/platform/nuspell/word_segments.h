// Splitting text into words with ICU's word boundaries.
//
// Threads: any; each thread keeps its own break iterator.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/spell_checker.h"

namespace platform::nuspell_checker {

// Whether text is a non-empty run of ASCII letters and digits. No word
// boundary falls inside such a run (UAX #29, rules WB5 and WB8 to WB10), so
// it is one word.
inline bool isPlainAsciiWord(std::string_view text) {
  if (text.empty()) return false;
  for (const char unit : text) {
    const bool letter = (unit | 0x20) >= 'a' && (unit | 0x20) <= 'z';
    if (!letter && (unit < '0' || unit > '9')) return false;
  }
  return true;
}

// firstUnknownWord for any text, with ICU's word boundaries.
TextRange firstUnknownWordBetweenBoundaries(
    std::string_view text, const std::function<bool(std::string_view word)>& isKnown);

// The range (UTF-16 units) of the first word-like segment of text (rule
// status other than UBRK_WORD_NONE: letters, numbers, kana, ideographs) for
// which isKnown is false; location kNotFound when there is none, as for a text
// without words. text is UTF-8, its ill-formed sequences taken as U+FFFD, so
// that each word handed to isKnown is well-formed.
//
// Most texts are one plain word; those are answered here, without the break
// iterator and without wrapping isKnown, which is called for every word.
template <class IsKnown>
TextRange firstUnknownWord(std::string_view text, const IsKnown& isKnown) {
  if (!isPlainAsciiWord(text)) return firstUnknownWordBetweenBoundaries(text, isKnown);
  if (isKnown(text)) return {};
  return {0, static_cast<std::int64_t>(text.size())};
}

}  // namespace platform::nuspell_checker
