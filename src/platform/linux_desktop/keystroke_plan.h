// Which modifier keys a posted keystroke must let go of and press first, so
// that the application sees exactly the keystroke's own modifiers whatever
// the user holds. Pure; any thread.
#pragma once

#include <array>
#include <vector>

#include "platform/events.h"
#include "platform/linux_desktop/key_table.h"

namespace platform::linux_desktop {

struct ModifierChanges {
  std::vector<int> release;  // X keycodes the user holds that the keystroke must not carry
  std::vector<int> press;    // X keycodes to hold for the keystroke's modifiers
};

// roles: the modifier role of every X keycode; isDown: whether a keycode is
// down now; wanted: the keystroke's flag word.
ModifierChanges modifierChangesFor(const std::array<ModifierRole, 256>& roles,
                                   const std::array<bool, 256>& isDown, FlagWord wanted);

}  // namespace platform::linux_desktop
