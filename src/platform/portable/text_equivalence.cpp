// Canonical equivalence with ICU's NFC normaliser.
//
// The search normalises the haystack once, keeping a map from the normalised
// units back to the haystack, and runs a backward Knuth-Morris-Pratt search
// for the normalised needle over it: linear in both lengths, whatever the text.
#include "platform/text_equivalence.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
namespace {

const icu::Normalizer2& nfc() {
  static const icu::Normalizer2* const instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    return icu::Normalizer2::getNFCInstance(status);
  }();
  return *instance;
}

// A read-only ICU view of text.
icu::UnicodeString aliasOf(std::u16string_view text) {
  return icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size()));
}

std::u16string normalized(std::u16string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString result = nfc().normalize(aliasOf(text), status);
  if (U_FAILURE(status)) return std::u16string(text);
  return std::u16string(result.getBuffer(), static_cast<std::size_t>(result.length()));
}

std::size_t nextCodePoint(std::u16string_view text, std::size_t position) {
  if (U16_IS_LEAD(text[position]) && position + 1 < text.size() &&
      U16_IS_TRAIL(text[position + 1])) {
    return position + 2;
  }
  return position + 1;
}

// A stretch of the haystack and its place in the normalised form. A verbatim
// piece was already normalised and maps unit for unit; any other piece maps
// only as a whole.
struct Piece {
  std::size_t source = 0;
  std::size_t normalized = 0;
  bool verbatim = true;
};

struct MappedText {
  std::u16string units;  // the NFC form
  std::vector<Piece> pieces;
};

MappedText normalizedWithMap(std::u16string_view text) {
  MappedText out;
  out.units.reserve(text.size());
  std::size_t position = 0;
  while (position < text.size()) {
    // The longest stretch that is already normalised; it ends on a boundary.
    UErrorCode status = U_ZERO_ERROR;
    const int32_t settled = nfc().spanQuickCheckYes(aliasOf(text.substr(position)), status);
    if (U_SUCCESS(status) && settled > 0) {
      out.pieces.push_back({position, out.units.size(), true});
      out.units.append(text.substr(position, static_cast<std::size_t>(settled)));
      position += static_cast<std::size_t>(settled);
      if (position == text.size()) break;
    }
    // Then the next stretch up to a boundary, normalised on its own.
    std::size_t end = nextCodePoint(text, position);
    while (!isNormalizationBoundary(text, end)) end = nextCodePoint(text, end);
    out.pieces.push_back({position, out.units.size(), false});
    out.units.append(normalized(text.substr(position, end - position)));
    position = end;
  }
  return out;
}

// Where the normalised range [begin, end) starts and ends in the haystack, or
// none when an end falls inside a piece that maps only as a whole, or off a
// boundary.
std::optional<MatchRange> sourceRange(std::u16string_view haystack, const MappedText& text,
                                      std::size_t begin, std::size_t end) {
  const auto pieceAt = [&](std::size_t unit) {
    return std::prev(std::upper_bound(
        text.pieces.begin(), text.pieces.end(), unit,
        [](std::size_t value, const Piece& piece) { return value < piece.normalized; }));
  };
  const auto first = pieceAt(begin);
  if (!first->verbatim && begin != first->normalized) return std::nullopt;
  const std::size_t start = first->source + (begin - first->normalized);

  const auto last = pieceAt(end - 1);
  const auto next = std::next(last);
  const std::size_t lastEnd = next == text.pieces.end() ? text.units.size() : next->normalized;
  if (!last->verbatim && end != lastEnd) return std::nullopt;
  const std::size_t stop = last->verbatim
                               ? last->source + (end - last->normalized)
                               : (next == text.pieces.end() ? haystack.size() : next->source);

  if (!isNormalizationBoundary(haystack, start) || !isNormalizationBoundary(haystack, stop)) {
    return std::nullopt;
  }
  return MatchRange{start, stop - start};
}

}  // namespace

bool canonicallyEqual(std::u16string_view first, std::u16string_view second) {
  // Identical units are the common case, as in every sample of a watched
  // field; std::equal compares them as bytes at memcmp speed.
  if (first.size() == second.size() && std::equal(first.begin(), first.end(), second.begin())) {
    return true;
  }
  UErrorCode status = U_ZERO_ERROR;
  const int32_t order =
      unorm_compare(first.data(), static_cast<int32_t>(first.size()), second.data(),
                    static_cast<int32_t>(second.size()), 0, &status);
  return U_SUCCESS(status) && order == 0;
}

bool isNormalizationBoundary(std::u16string_view haystack, std::size_t position) {
  if (position == 0 || position >= haystack.size()) return true;
  if (U16_IS_TRAIL(haystack[position]) && U16_IS_LEAD(haystack[position - 1])) return false;
  UChar32 character;
  U16_GET(haystack.data(), 0, position, haystack.size(), character);
  return nfc().hasBoundaryBefore(character);
}

std::optional<MatchRange> findLastEquivalent(std::u16string_view haystack,
                                             std::u16string_view needle) {
  if (needle.empty()) return std::nullopt;
  const std::u16string pattern = normalized(needle);
  const MappedText text = normalizedWithMap(haystack);
  const std::size_t length = pattern.size();
  if (text.units.size() < length) return std::nullopt;

  // The pattern read backwards, and the border table of that reading.
  const auto reversed = [&](std::size_t index) { return pattern[length - 1 - index]; };
  std::vector<std::size_t> border(length, 0);
  for (std::size_t index = 1, matched = 0; index < length; ++index) {
    while (matched > 0 && reversed(index) != reversed(matched)) matched = border[matched - 1];
    if (reversed(index) == reversed(matched)) ++matched;
    border[index] = matched;
  }

  std::size_t matched = 0;
  for (std::size_t unit = text.units.size(); unit-- > 0;) {
    while (matched > 0 && text.units[unit] != reversed(matched)) matched = border[matched - 1];
    if (text.units[unit] == reversed(matched)) ++matched;
    if (matched == length) {
      if (auto range = sourceRange(haystack, text, unit, unit + length)) return range;
      matched = border[length - 1];
    }
  }
  return std::nullopt;
}

}  // namespace platform
