#include "ax/text_clip.h"

#include <algorithm>
#include <limits>

#include "app/constants.h"

namespace {

using platform::UnitRange;

// offset clamped into 0..n and moved back to the start of its cluster.
std::int64_t clusterStart(std::u16string_view text, std::int64_t offset) {
  const auto n = static_cast<std::int64_t>(text.size());
  const std::int64_t clamped = std::clamp<std::int64_t>(offset, 0, n);
  return clamped < n ? platform::clusterAt(text, clamped).location : n;
}

// location + length without overflow; an out-of-range sum is clamped later.
std::int64_t saturatedEnd(std::int64_t location, std::int64_t length) {
  std::int64_t end = 0;
  if (!__builtin_add_overflow(location, length, &end)) return end;
  return length > 0 ? std::numeric_limits<std::int64_t>::max()
                    : std::numeric_limits<std::int64_t>::min();
}

}  // namespace

std::u16string clip(std::u16string_view text, UnitRange range, std::int64_t limit, Keep keep) {
  if (range.length <= limit) return std::u16string(text.substr(range.location, range.length));
  limit = std::max<std::int64_t>(limit, 0);
  std::int64_t start = 0;
  std::int64_t end = 0;
  if (keep == Keep::end) {
    const std::int64_t cut = range.end() - limit;
    const UnitRange cover = platform::clusterCover(text, {cut, limit});
    start = cover.location < cut ? platform::clusterAt(text, cover.location).end() : cover.location;
    end = cover.end();
  } else {
    const std::int64_t cut = range.location + limit;
    const UnitRange cover = platform::clusterCover(text, {range.location, limit});
    start = cover.location;
    end = cover.end() > cut ? platform::clusterAt(text, cover.end() - 1).location : cover.end();
  }
  if (start >= end) return {};
  return std::u16string(text.substr(start, end - start));
}

FieldContext aroundCaret(std::u16string_view text, std::int64_t location, std::int64_t length) {
  const auto n = static_cast<std::int64_t>(text.size());
  const std::int64_t start = clusterStart(text, location);
  const std::int64_t end = std::max(clusterStart(text, saturatedEnd(location, length)), start);
  return {
      .before = clip(text, {0, start}, contextBefore, Keep::end),
      .selected = clip(text, {start, end - start}, contextSelected, Keep::start),
      .after = clip(text, {end, n - end}, contextAfter, Keep::start),
  };
}
