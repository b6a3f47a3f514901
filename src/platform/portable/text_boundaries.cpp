// Cluster boundaries from ICU's character break iterator.
//
// Creating an iterator costs microseconds, so each thread clones one from a
// shared prototype once and reuses it. Pointing it at a text is constant time
// (the text is wrapped, not copied), and finding the boundaries around an
// offset reads only the clusters near it.
#include <unicode/brkiter.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>

#include <memory>

#include "platform/text_boundaries.h"

namespace platform {
namespace {

// Never destroyed: threads still at work while the process exits may clone it.
const icu::BreakIterator* prototype() {
  static const icu::BreakIterator* const shared = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> created(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    return U_SUCCESS(status) ? created.release() : nullptr;
  }();
  return shared;
}

// This thread's iterator, or null when ICU has none to give.
icu::BreakIterator* threadIterator() {
  thread_local const std::unique_ptr<icu::BreakIterator> own(
      prototype() != nullptr ? prototype()->clone() : nullptr);
  return own.get();
}

// The code point at index: the best answer left without ICU's iterator.
UnitRange codePointAt(std::u16string_view text, std::int64_t index) {
  auto start = static_cast<std::int32_t>(index);
  U16_SET_CP_START(text.data(), 0, start);
  std::int32_t end = start;
  U16_FWD_1(text.data(), end, static_cast<std::int32_t>(text.size()));
  return {start, end - start};
}

// The cluster holding index. ICU moves an offset inside a surrogate pair to
// the pair's start before it looks for the following boundary, which
// therefore always lies beyond index.
UnitRange clusterOf(icu::BreakIterator& iterator, std::int64_t index) {
  const std::int32_t end = iterator.following(static_cast<std::int32_t>(index));
  const std::int32_t start = iterator.preceding(end);
  return {start, end - start};
}

// Calls use with a function that finds the cluster at an index of text.
template <typename Use>
UnitRange withClusters(std::u16string_view text, Use use) {
  icu::BreakIterator* iterator = threadIterator();
  UErrorCode status = U_ZERO_ERROR;
  UText wrapped = UTEXT_INITIALIZER;
  if (iterator != nullptr) {
    utext_openUChars(&wrapped, text.data(), static_cast<std::int64_t>(text.size()), &status);
    iterator->setText(&wrapped, status);
  }
  const bool icuReady = iterator != nullptr && U_SUCCESS(status);
  const UnitRange found = use([&](std::int64_t index) {
    return icuReady ? clusterOf(*iterator, index) : codePointAt(text, index);
  });
  utext_close(&wrapped);
  return found;
}

}  // namespace

UnitRange clusterAt(std::u16string_view text, std::int64_t index) {
  return withClusters(text, [&](auto at) { return at(index); });
}

UnitRange clusterCover(std::u16string_view text, UnitRange range) {
  return withClusters(text, [&](auto at) -> UnitRange {
    if (range.length == 0) {
      if (range.location == static_cast<std::int64_t>(text.size())) return range;
      const UnitRange cluster = at(range.location);
      return cluster.location == range.location ? UnitRange{range.location, 0} : cluster;
    }
    const std::int64_t start = at(range.location).location;
    return {start, at(range.end() - 1).end() - start};
  });
}

}  // namespace platform
