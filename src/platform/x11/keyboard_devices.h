// The key state of each keyboard device behind the core keyboard (XInput).
//
// Threads: each call uses the connection it is given, on that connection's
// thread.
#pragma once

#include <X11/Xlib.h>

#include "platform/x11/xtest_keys.h"

namespace platform::x11 {

// The XTEST keyboard of the core keyboard, through which XTestFakeKeyEvent
// types; 0 when there is none.
int xtestKeyboard(Display* display);
// The keys down on the core keyboard, on its XTEST device and on its other
// keyboards (several round trips).
KeyboardKeys keyboardKeys(Display* display);

}  // namespace platform::x11
