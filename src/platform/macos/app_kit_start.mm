#include "platform/macos/app_kit_start.h"

#import <AppKit/AppKit.h>

namespace platform::macos {

void startAppKitObjects() {
  @autoreleasepool {
    // The front application is tracked from here on, as the main thread's
    // run loop turns; it turns for the life of the helper.
    (void)[[NSWorkspace sharedWorkspace] frontmostApplication];
    (void)[NSSpellChecker sharedSpellChecker];
  }
}

}  // namespace platform::macos
