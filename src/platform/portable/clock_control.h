// Moves the virtual clocks; for the timer service only.
#pragma once

#include <cstdint>

namespace platform::portable {

void moveVirtualClocks(std::int64_t wallStep, std::int64_t monotonicStep);

}  // namespace platform::portable
