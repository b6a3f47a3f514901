// Translation between the kernel's input events and the protocol's numbering,
// by the X11 backend's key table (X keycodes are kernel codes plus 8), so
// that both backends report the same lines. Pure; any thread, each
// translator owned by one.
#pragma once

#include <linux/input-event-codes.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>

#include "platform/linux_desktop/event_handover.h"
#include "platform/linux_desktop/key_table.h"

namespace platform::evdev {

using KeyBits = std::bitset<KEY_CNT>;

// The protocol's key code of a kernel key code; none for buttons and for codes
// the table has no place for.
std::optional<std::uint16_t> protocolKeyOfCode(int code);
std::optional<int> codeOfProtocolKey(std::uint16_t key);
// Kernel codes name positions, not symbols: the modifier keys are fixed.
linux_desktop::ModifierRole modifierRoleOfCode(int code);
// The modifier role of every X keycode, for the keystroke plan.
const std::array<linux_desktop::ModifierRole, 256>& rolesByXKeycode();
std::optional<std::int64_t> protocolButtonOfCode(int code);

// What a device is grabbed for: keyboards for any chord, pointers with extra
// buttons only for button chords.
struct DeviceRoles {
  bool keyboard = false;
  bool extraButtons = false;
  bool reported() const { return keyboard || extraButtons; }
};
DeviceRoles rolesOfDevice(const KeyBits& keys);

// The modifier state of the keys down in keys, with the caps lock as given.
linux_desktop::ModifierState modifierStateOfKeys(const KeyBits& keys, bool capsLocked);

// The flag word a keystroke with these modifiers is reported with: the left
// key of each, as typing it would give.
FlagWord keystrokeFlags(FlagWord modifiers);

// Turns one device event into the tap's event, keeping the modifier state of
// all devices together from the events as they come.
class ReportTranslator {
 public:
  // value: 0 release, 1 press, 2 auto-repeat, as the kernel gives them.
  std::optional<linux_desktop::InputEvent> translate(int type, int code, int value);
  void setModifiers(const linux_desktop::ModifierState& state) { state_ = state; }
  FlagWord flags() const { return linux_desktop::flagWord(state_); }

 private:
  linux_desktop::ModifierState state_;
};

}  // namespace platform::evdev
