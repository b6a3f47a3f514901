// User-perceived characters (extended grapheme clusters) on UTF-16 offsets.
//
// Threads: any; calls from several threads may overlap. Each thread keeps its
// own break iterator, cloned once from a shared prototype, so no lock is taken.
// All offsets and lengths are UTF-16 code units. Each call costs time in
// proportion to the clusters near the offsets asked about, never to the length
// of the text. Texts may be up to 2^31 - 1 units long.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

struct UnitRange {
  std::int64_t location = 0;
  std::int64_t length = 0;

  std::int64_t end() const { return location + length; }
  bool operator==(const UnitRange&) const = default;
};

// The cluster that holds the unit at index; 0 <= index < text.size().
UnitRange clusterAt(std::u16string_view text, std::int64_t index);

// The smallest range of whole clusters that contains range, which lies within
// the text. An empty range covers nothing at a cluster boundary and the whole
// cluster inside one.
UnitRange clusterCover(std::u16string_view text, UnitRange range);

}  // namespace platform
