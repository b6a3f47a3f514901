// What the keyboard's layout makes of each key: the modifier roles of the
// keys and the X modifier bits of Option, Command and Num Lock.
//
// Threads: read on whichever thread owns the connection it is read from.
#pragma once

#include <X11/Xlib.h>

#include <array>

#include "platform/linux_desktop/key_table.h"
#include "platform/x11/grab_plan.h"

namespace platform::x11 {

struct KeyboardMap {
  std::array<linux_desktop::ModifierRole, 256> roles{};
  ModifierMasks masks;
};

KeyboardMap readKeyboardMap(Display* display);

// The modifier keys held in an X key vector (as XQueryKeymap fills it).
linux_desktop::ModifierState heldModifiers(const KeyboardMap& map, const char keys[32]);
bool keyIsDown(const char keys[32], int xKeycode);

}  // namespace platform::x11
