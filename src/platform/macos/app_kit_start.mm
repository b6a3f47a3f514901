#include "platform/macos/app_kit_start.h"

#import <AppKit/AppKit.h>

namespace platform::macos {

void startAppKitObjects() {
  @autoreleasepool {
    // The front application is tracked from here on, by the main thread's
    // run loop, which then serves the tap for the life of the helper.
    (void)[[NSWorkspace sharedWorkspace] frontmostApplication];
    (void)[NSSpellChecker sharedSpellChecker];
  }
}

}  // namespace platform::macos
