#include "platform/x11/keyboard_map.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <memory>

namespace platform::x11 {

using linux_desktop::ModifierRole;
using linux_desktop::ModifierState;

namespace {

ModifierRole roleOf(KeySym symbol) {
  switch (symbol) {
    case XK_Shift_L:
      return ModifierRole::leftShift;
    case XK_Shift_R:
      return ModifierRole::rightShift;
    case XK_Control_L:
      return ModifierRole::leftControl;
    case XK_Control_R:
      return ModifierRole::rightControl;
    case XK_Alt_L:
    case XK_Meta_L:
      return ModifierRole::leftOption;
    case XK_Alt_R:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift:
      return ModifierRole::rightOption;
    case XK_Super_L:
    case XK_Hyper_L:
      return ModifierRole::leftCommand;
    case XK_Super_R:
    case XK_Hyper_R:
      return ModifierRole::rightCommand;
    case XK_Caps_Lock:
      return ModifierRole::capsLock;
    default:
      return ModifierRole::none;
  }
}

struct ModifierMapFree {
  void operator()(XModifierKeymap* map) const { XFreeModifiermap(map); }
};

}  // namespace

KeyboardMap readKeyboardMap(Display* display) {
  KeyboardMap map;
  int first = 0;
  int last = 0;
  XDisplayKeycodes(display, &first, &last);
  for (int keycode = first; keycode <= last && keycode < 256; ++keycode) {
    map.roles[keycode] = roleOf(XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), 0, 0));
  }
  const std::unique_ptr<XModifierKeymap, ModifierMapFree> modifiers(XGetModifierMapping(display));
  if (!modifiers) return map;
  // Mod1 to Mod5 are the bits a layout assigns; Shift, Lock and Control are
  // fixed.
  for (int modifier = Mod1MapIndex; modifier <= Mod5MapIndex; ++modifier) {
    for (int slot = 0; slot < modifiers->max_keypermod; ++slot) {
      const KeyCode keycode = modifiers->modifiermap[modifier * modifiers->max_keypermod + slot];
      if (keycode == 0) continue;
      const KeySym symbol = XkbKeycodeToKeysym(display, keycode, 0, 0);
      const unsigned bit = 1u << modifier;
      if ((symbol == XK_Alt_L || symbol == XK_Alt_R) && map.masks.option == 0) {
        map.masks.option = bit;
      } else if ((symbol == XK_Super_L || symbol == XK_Super_R) && map.masks.command == 0) {
        map.masks.command = bit;
      } else if (symbol == XK_Num_Lock && map.masks.numLock == 0) {
        map.masks.numLock = bit;
      }
    }
  }
  return map;
}

bool keyIsDown(const char keys[32], int xKeycode) {
  if (xKeycode < 0 || xKeycode >= 256) return false;
  return (static_cast<unsigned char>(keys[xKeycode / 8]) >> (xKeycode % 8) & 1u) != 0;
}

ModifierState heldModifiers(const KeyboardMap& map, const char keys[32]) {
  ModifierState state;
  for (int keycode = 0; keycode < 256; ++keycode) {
    const ModifierRole role = map.roles[keycode];
    if (role != ModifierRole::none && role != ModifierRole::capsLock && keyIsDown(keys, keycode)) {
      state.held[static_cast<int>(role)] = true;
    }
  }
  return state;
}

}  // namespace platform::x11
