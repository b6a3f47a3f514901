// Bookkeeping of pending work, shared by the queues and the input reader, so
// that a controlling desktop can wait until everything has settled.
//
// Threads: any.
#pragma once

#include <cstdint>

namespace platform::portable {

void workSubmitted();
// count items submitted earlier have run.
void workFinished(std::int64_t count);
// The input reader blocks for input, or has stopped blocking.
void readerWaiting(bool waiting);
void waitForNoActivity();

}  // namespace platform::portable
