// Bookkeeping of pending work, shared by the queues and the input reader, so
// that a controlling desktop can wait until everything has settled.
//
// Threads: any; guarded by its own mutex.
#pragma once

namespace platform::portable {

void workSubmitted();
void workFinished();
// The input reader blocks for input, or has stopped blocking.
void readerWaiting(bool waiting);
void waitForNoActivity();

}  // namespace platform::portable
