// Translation between X11 input numbers and the protocol's numbering (the key
// codes, button numbers and flag word of the desktop the protocol was made
// for). Pure functions over constant tables; any thread.
//
// X keycodes are the kernel's input codes plus 8 on every X server that uses
// the evdev driver or XTEST, so the table is keyed by position, not by the
// layout's symbols, as the protocol's key codes are.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/events.h"

namespace platform::linux_desktop {

// The role a key plays for the flag word, from the layout's symbol on it.
enum class ModifierRole : std::uint8_t {
  none,
  leftShift,
  rightShift,
  leftControl,
  rightControl,
  leftOption,
  rightOption,
  leftCommand,
  rightCommand,
  capsLock,
};

inline constexpr int kModifierRoles = 10;

// Keys with no counterpart in the protocol's numbering get a code of their
// own: the X keycode plus this offset.
inline constexpr std::uint16_t kUnmappedKeyBase = 0x200;

// The protocol's key code of an X keycode, by position.
std::uint16_t protocolKey(int xKeycode);
// The X keycode at the position of a protocol key code; none for a code that
// no X keycode gives.
std::optional<int> xKeycodeFor(std::uint16_t protocolKey);
// The protocol's key code of a modifier key: the one its role has, so that a
// key the layout turns into Control reports as Control.
std::uint16_t protocolKeyOfRole(ModifierRole role);
// The lower-case Latin letter or digit a protocol key types in a US layout;
// none for other keys. Keystrokes are resolved through it, so that Control+V
// pastes in any layout with a Latin group.
std::optional<char> usLatinCharacter(std::uint16_t protocolKey);
bool isKeypadKey(std::uint16_t protocolKey);

// Modifier keys held and locks on: the flag word of an event.
struct ModifierState {
  bool held[kModifierRoles] = {};
  bool capsLocked = false;
};
FlagWord flagWord(const ModifierState& state);
// The same for an event of a key: the keypad bit for keypad keys.
FlagWord keyEventFlags(const ModifierState& state, std::uint16_t protocolKey);

// The protocol's number of an extra mouse button; none for the left and right
// buttons and the wheel, which are never reported.
std::optional<std::int64_t> protocolButton(int xButton);
// The X button of a protocol button number; none when there is none.
std::optional<int> xButtonFor(std::int64_t protocolButton);

}  // namespace platform::linux_desktop
