// What the XTEST device must let go of or press again around a keystroke.
// Pure; any thread.
//
// The X server keeps a key state for each keyboard device and one for the
// core keyboard the applications see, and the core keyboard's is not the
// union of the devices': a release from any device lets go of the key there.
// So the helper's XTEST release of a modifier the user holds on a keyboard
// lifts it for the applications, and the press that restores it stays down
// on the XTEST device after the user lets go of the keyboard's key; a later
// XTEST press of that modifier then makes no event at all.
#pragma once

#include <array>
#include <vector>

#include "platform/linux_desktop/key_table.h"

namespace platform::x11 {

using KeyDown = std::array<bool, 256>;

struct KeyboardKeys {
  KeyDown core{};    // the core keyboard: what the applications see
  KeyDown xtest{};   // the XTEST device: the helper's keystrokes, and users typing through XTEST
  KeyDown others{};  // every other keyboard: the user's hands
};

using ModifierRoles = std::array<linux_desktop::ModifierRole, 256>;

// Modifier keys the XTEST device holds that the core keyboard does not: left
// down there by an earlier keystroke whose user let go meanwhile.
std::vector<int> staleOnXtest(const ModifierRoles& roles, const KeyboardKeys& keys);
// Of the modifier keys a keystroke let go of, those to press again: those the
// XTEST device held (a user typing through XTEST), and those another keyboard
// still holds.
std::vector<int> pressAgain(const std::vector<int>& released, const KeyDown& xtestBefore,
                            const KeyDown& othersNow);
// Whether the XTEST device is to let go of a modifier key that a keyboard has
// just let go of: it holds the key that no keyboard holds any more.
bool letGoOnXtest(const ModifierRoles& roles, const KeyboardKeys& keys, int keycode);

}  // namespace platform::x11
