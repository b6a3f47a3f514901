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
// without words. text is UTF-8, its ill-formed sequences taken as U+FFFD, so
// that each word handed to isKnown is well-formed.
TextRange firstUnknownWord(std::string_view text,
                           const std::function<bool(std::string_view word)>& isKnown);

}  // namespace platform::nuspell_checker
