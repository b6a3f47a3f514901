// Canonical equivalence of texts: equality and search in which a precomposed
// character and its decomposed sequence are the same text.
//
// Threads: pure functions; any thread. Texts are UTF-16; every position and
// length here is in UTF-16 code units.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

// Whether the two texts are canonically equivalent (identical after NFC).
bool canonicallyEqual(std::u16string_view first, std::u16string_view second);

struct MatchRange {
  std::size_t location = 0;
  std::size_t length = 0;
  friend bool operator==(const MatchRange&, const MatchRange&) = default;
};

// Whether position is a place where haystack can be cut without separating a
// character from the marks that combine with it: the ends of the text, and the
// start of every character that never joins what comes before it.
bool isNormalizationBoundary(std::u16string_view haystack, std::size_t position);

// The last range of haystack, searching from its end, whose text is
// canonically equivalent to needle and which starts and ends on normalisation
// boundaries. The range is haystack's own: its length may differ from
// needle's. None for an empty needle. Linear in the two lengths.
std::optional<MatchRange> findLastEquivalent(std::u16string_view haystack,
                                            std::u16string_view needle);

}  // namespace platform
