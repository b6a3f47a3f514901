// Wall and monotonic clocks. Any thread may read them.
#pragma once

#include <cstdint>

namespace platform {

// A point on one of the clocks, in nanoseconds from that clock's origin.
struct WallTime {
  std::int64_t nanoseconds = 0;
};
struct MonotonicTime {
  std::int64_t nanoseconds = 0;
};

WallTime wallNow();
MonotonicTime monotonicNow();

// Seconds from earlier to later, as a double.
inline double secondsBetween(WallTime earlier, WallTime later) {
  return static_cast<double>(later.nanoseconds - earlier.nanoseconds) / 1e9;
}

}  // namespace platform
