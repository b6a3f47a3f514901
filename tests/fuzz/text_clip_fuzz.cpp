// clip and aroundCaret over arbitrary UTF-16 text and ranges. The cluster
// boundaries of the whole text, found by a forward pass of ICU's character
// iterator, say what every cut must be: a substring that starts and ends on
// boundaries and, for a range on boundaries, lies inside it within the limit.
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/constants.h"
#include "ax/text_clip.h"
#include "fuzz_check.h"
#include "fuzz_input.h"

namespace {

using platform::UnitRange;

class Boundaries {
 public:
  explicit Boundaries(const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    FUZZ_CHECK(U_SUCCESS(status));
    const icu::UnicodeString wrapped(false, text.data(), static_cast<int32_t>(text.size()));
    characters->setText(wrapped);
    for (int32_t at = characters->first(); at != icu::BreakIterator::DONE;
         at = characters->next()) {
      offsets_.push_back(at);
    }
    FUZZ_CHECK(offsets_.front() == 0 && offsets_.back() == static_cast<std::int64_t>(text.size()));
  }

  bool contains(std::int64_t offset) const {
    return std::binary_search(offsets_.begin(), offsets_.end(), offset);
  }
  // The last boundary at or before offset.
  std::int64_t floor(std::int64_t offset) const {
    return *std::prev(std::upper_bound(offsets_.begin(), offsets_.end(), offset));
  }
  // The first boundary at or after offset.
  std::int64_t ceil(std::int64_t offset) const {
    return *std::lower_bound(offsets_.begin(), offsets_.end(), offset);
  }

 private:
  std::vector<std::int64_t> offsets_;
};

std::u16string slice(const std::u16string& text, std::int64_t start, std::int64_t end) {
  return start < end ? text.substr(start, end - start) : std::u16string();
}

// The cut that clip must make: the whole range when it fits; otherwise the
// longest run of whole clusters from the cluster holding its start (keeping
// the start) or up to the end of the cluster holding its end (keeping the end).
std::u16string expectedClip(const std::u16string& text, const Boundaries& boundaries,
                            UnitRange range, std::int64_t limit, Keep keep) {
  if (range.length <= limit) return text.substr(range.location, range.length);
  limit = std::max<std::int64_t>(limit, 0);
  if (keep == Keep::start) {
    return slice(text, boundaries.floor(range.location), boundaries.floor(range.location + limit));
  }
  return slice(text, boundaries.ceil(range.end() - limit), boundaries.ceil(range.end()));
}

std::int64_t offsetWithin(std::int64_t value, std::int64_t count) {
  const auto positive = static_cast<std::uint64_t>(value);
  return static_cast<std::int64_t>(positive % static_cast<std::uint64_t>(count + 1));
}

void checkClip(const std::u16string& text, const Boundaries& boundaries, FuzzInput& input) {
  const auto n = static_cast<std::int64_t>(text.size());
  std::int64_t start = offsetWithin(input.integer(), n);
  std::int64_t end = offsetWithin(input.integer(), n);
  if (start > end) std::swap(start, end);
  const std::int64_t limit = offsetWithin(input.integer(), n + 2) - 1;
  const Keep keep = input.byte() % 2 == 0 ? Keep::start : Keep::end;
  const bool aligned = input.byte() % 2 == 0;
  if (aligned) {
    start = boundaries.floor(start);
    end = boundaries.floor(end);
  }
  const UnitRange range{start, end - start};
  const std::u16string cut = clip(text, range, limit, keep);
  FUZZ_CHECK(cut == expectedClip(text, boundaries, range, limit, keep));
  if (aligned && range.length > limit) {
    FUZZ_CHECK(static_cast<std::int64_t>(cut.size()) <= std::max<std::int64_t>(limit, 0));
    const std::u16string inside = text.substr(start, end - start);
    FUZZ_CHECK(keep == Keep::start ? inside.starts_with(cut) : inside.ends_with(cut));
  }
}

// The start of the cluster that holds offset, once offset is clamped into
// the text; the text's end stays where it is.
std::int64_t clusterStart(const Boundaries& boundaries, __int128 offset, std::int64_t n) {
  const auto clamped = static_cast<std::int64_t>(std::clamp<__int128>(offset, 0, n));
  return boundaries.floor(clamped);
}

void checkAroundCaret(const std::u16string& text, const Boundaries& boundaries, FuzzInput& input) {
  const auto n = static_cast<std::int64_t>(text.size());
  // Mostly offsets near the text, sometimes anything at all.
  std::int64_t location = input.integer();
  std::int64_t length = input.integer();
  if (input.byte() % 4 != 0) {
    location = offsetWithin(location, n + 4) - 2;
    length = offsetWithin(length, n + 4) - 2;
  }
  const FieldContext context = aroundCaret(text, location, length);

  const std::int64_t start = clusterStart(boundaries, location, n);
  const std::int64_t end =
      std::max(clusterStart(boundaries, static_cast<__int128>(location) + length, n), start);
  FUZZ_CHECK(context.before ==
             expectedClip(text, boundaries, {0, start}, contextBefore, Keep::end));
  FUZZ_CHECK(context.selected ==
             expectedClip(text, boundaries, {start, end - start}, contextSelected, Keep::start));
  FUZZ_CHECK(context.after ==
             expectedClip(text, boundaries, {end, n - end}, contextAfter, Keep::start));
  FUZZ_CHECK(static_cast<std::int64_t>(context.before.size()) <= contextBefore);
  FUZZ_CHECK(static_cast<std::int64_t>(context.selected.size()) <= contextSelected);
  FUZZ_CHECK(static_cast<std::int64_t>(context.after.size()) <= contextAfter);
  FUZZ_CHECK(text.substr(0, start).ends_with(context.before));
  FUZZ_CHECK(text.substr(start, end - start).starts_with(context.selected));
  FUZZ_CHECK(text.substr(end).starts_with(context.after));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const bool caret = input.byte() % 2 == 0;
  // The arguments come first so that the text can grow at the end.
  std::uint8_t arguments[26];
  for (std::uint8_t& byte : arguments) byte = input.byte();
  const std::u16string text = input.text();
  const Boundaries boundaries(text);
  FuzzInput argumentInput(arguments, sizeof arguments);
  if (caret) {
    checkAroundCaret(text, boundaries, argumentInput);
  } else {
    checkClip(text, boundaries, argumentInput);
  }
  return 0;
}
