// Hooks of the portable queues and clocks for a desktop that drives time
// itself (the test desktop). Not for the helper's core code.
#pragma once

#include <chrono>

#include "platform/queues.h"

namespace platform::portable {

// Both clocks start at a fixed point and move only with advanceTime and
// shiftWallClock. Call before any clock is read or timer started.
void useVirtualClocks();
bool virtualClocks();

// Moves both virtual clocks forward by step, firing each timer and delayed
// item that falls due on the way at its own time, in deadline order, and
// waiting for every queue to be idle after each. Returns once idle again.
void advanceTime(std::chrono::nanoseconds step);
// Moves the virtual wall clock alone.
void shiftWallClock(std::chrono::nanoseconds step);

// Returns once the main and serial queues have no work and the input reader
// is waiting for input that has not arrived.
void waitUntilIdle();

// Runs work on the main thread as soon as the current main-queue item ends,
// ahead of queued items, in the order of these calls: input events reach the
// main run loop this way.
void deliverOnMainLoop(Work work);

}  // namespace platform::portable
