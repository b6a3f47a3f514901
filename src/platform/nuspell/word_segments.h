// Splitting text into words with ICU's word boundaries.
//
// Threads: any; each thread keeps its own break iterator.
#pragma once

#include <functional>
#include <string_view>

#include "platform/spell_checker.h"

namespace platform::nuspell_checker {

// The range (UTF-16 units) of the first word-like segment of text (rule
// status other than UBRK_WORD_NONE: letters, numbers, kana, ideographs) for
// which isKnown is false; location kNotFound when there is none, as for a text
// without words.
TextRange firstUnknownWord(std::u16string_view text,
                           const std::function<bool(std::u16string_view word)>& isKnown);

}  // namespace platform::nuspell_checker
