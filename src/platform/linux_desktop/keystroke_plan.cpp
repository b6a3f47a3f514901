#include "platform/linux_desktop/keystroke_plan.h"

namespace platform::linux_desktop {

namespace {

struct Modifier {
  FlagWord bit;
  ModifierRole left;
  ModifierRole right;
};

constexpr Modifier kModifiers[] = {
    {0x20000, ModifierRole::leftShift, ModifierRole::rightShift},
    {0x40000, ModifierRole::leftControl, ModifierRole::rightControl},
    {0x80000, ModifierRole::leftOption, ModifierRole::rightOption},
    {0x100000, ModifierRole::leftCommand, ModifierRole::rightCommand},
};

// The keycode the layout gives a role, else the key at its usual position.
int keycodeOfRole(const std::array<ModifierRole, 256>& roles, ModifierRole role) {
  for (int keycode = 0; keycode < 256; ++keycode) {
    if (roles[keycode] == role) return keycode;
  }
  return xKeycodeFor(protocolKeyOfRole(role)).value_or(0);
}

}  // namespace

ModifierChanges modifierChangesFor(const std::array<ModifierRole, 256>& roles,
                                   const std::array<bool, 256>& isDown, FlagWord wanted) {
  ModifierChanges changes;
  for (const Modifier& modifier : kModifiers) {
    bool held = false;
    for (int keycode = 0; keycode < 256; ++keycode) {
      const ModifierRole role = roles[keycode];
      if (!isDown[keycode] || (role != modifier.left && role != modifier.right)) continue;
      if ((wanted & modifier.bit) != 0) {
        held = true;
      } else {
        changes.release.push_back(keycode);
      }
    }
    if ((wanted & modifier.bit) == 0 || held) continue;
    if (const int keycode = keycodeOfRole(roles, modifier.left); keycode != 0) {
      changes.press.push_back(keycode);
    }
  }
  return changes;
}

}  // namespace platform::linux_desktop
