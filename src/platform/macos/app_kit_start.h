// The AppKit objects the helper's queues use, first made on the main thread.
//
// Threads: the main thread, once, at start, before the event tap exists.
#pragma once

namespace platform::macos {

// Makes the shared workspace (with its front application) and the shared spell
// checker, so that neither comes into being on a worker queue.
void startAppKitObjects();

}  // namespace platform::macos
