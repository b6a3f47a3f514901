// The workspace of macOS: NSWorkspace's frontmost application.
//
// Threads: the context and watch queues, which may overlap. The shared
// workspace is first made on the main thread at start (app_kit_start.mm);
// after that Apple allows it from any thread (NSWorkspace sharedWorkspace),
// and a running application returns its properties atomically; they change
// as the main thread's run loop turns in a common mode, which it does for the
// life of the helper (NSRunningApplication).
#include "platform/workspace.h"

#import <AppKit/AppKit.h>

#include "platform/macos/ns_string.h"

namespace platform {

std::optional<RunningApplication> frontmostApplication() {
  @autoreleasepool {
    NSRunningApplication* front = [[NSWorkspace sharedWorkspace] frontmostApplication];
    if (front == nil) return std::nullopt;
    return RunningApplication{
        .processIdentifier = front.processIdentifier,
        .localizedName = macos::utf8(front.localizedName),
        .bundleIdentifier = macos::utf8(front.bundleIdentifier),
    };
  }
}

}  // namespace platform
