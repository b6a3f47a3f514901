// Real clocks, or virtual ones that move only when told to.
#include <atomic>
#include <chrono>

#include "platform/clock.h"
#include "platform/portable/clock_control.h"
#include "platform/portable/time_control.h"

namespace platform {
namespace {

// A fixed, recognisable starting point for the virtual clocks.
constexpr std::int64_t kVirtualWallStart = 1'700'000'000'000'000'000;
constexpr std::int64_t kVirtualMonotonicStart = 1'000'000'000'000;

std::atomic<bool> useVirtual{false};
std::atomic<std::int64_t> virtualWall{kVirtualWallStart};
std::atomic<std::int64_t> virtualMonotonic{kVirtualMonotonicStart};

}  // namespace

WallTime wallNow() {
  if (useVirtual.load()) return {virtualWall.load()};
  return {std::chrono::duration_cast<std::chrono::nanoseconds>(
              std::chrono::system_clock::now().time_since_epoch())
              .count()};
}

MonotonicTime monotonicNow() {
  if (useVirtual.load()) return {virtualMonotonic.load()};
  return {std::chrono::duration_cast<std::chrono::nanoseconds>(
              std::chrono::steady_clock::now().time_since_epoch())
              .count()};
}

namespace portable {

void useVirtualClocks() {
  useVirtual.store(true);
}
bool virtualClocks() {
  return useVirtual.load();
}

void moveVirtualClocks(std::int64_t wallStep, std::int64_t monotonicStep) {
  virtualWall.fetch_add(wallStep);
  virtualMonotonic.fetch_add(monotonicStep);
}

}  // namespace portable
}  // namespace platform
