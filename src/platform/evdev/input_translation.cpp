#include "platform/evdev/input_translation.h"

#include <utility>

namespace platform::evdev {

namespace {

using linux_desktop::ModifierRole;

constexpr int kXKeycodeOffset = 8;
constexpr int kXKeycodes = 256;

struct RoleOfCode {
  int code;
  ModifierRole role;
};

constexpr RoleOfCode kRoles[] = {
    {KEY_LEFTSHIFT, ModifierRole::leftShift},  {KEY_RIGHTSHIFT, ModifierRole::rightShift},
    {KEY_LEFTCTRL, ModifierRole::leftControl}, {KEY_RIGHTCTRL, ModifierRole::rightControl},
    {KEY_LEFTALT, ModifierRole::leftOption},   {KEY_RIGHTALT, ModifierRole::rightOption},
    {KEY_LEFTMETA, ModifierRole::leftCommand}, {KEY_RIGHTMETA, ModifierRole::rightCommand},
    {KEY_CAPSLOCK, ModifierRole::capsLock},
};

// The protocol counts extra buttons from the middle one, 2, then back and
// forward as 3 and 4, as X numbers them from 8 on.
constexpr int kButtons[] = {BTN_MIDDLE, BTN_SIDE, BTN_EXTRA, BTN_FORWARD, BTN_BACK, BTN_TASK};

constexpr std::array<ModifierRole, kXKeycodes> makeRolesByXKeycode() {
  std::array<ModifierRole, kXKeycodes> roles{};
  for (const RoleOfCode& entry : kRoles) roles[entry.code + kXKeycodeOffset] = entry.role;
  return roles;
}

constexpr std::array<ModifierRole, kXKeycodes> kRolesByXKeycode = makeRolesByXKeycode();

bool isKeyCode(int code) {
  return code > KEY_RESERVED && code + kXKeycodeOffset < kXKeycodes;
}

}  // namespace

std::optional<std::uint16_t> protocolKeyOfCode(int code) {
  if (!isKeyCode(code)) return std::nullopt;
  return linux_desktop::protocolKey(code + kXKeycodeOffset);
}

std::optional<int> codeOfProtocolKey(std::uint16_t key) {
  const auto xKeycode = linux_desktop::xKeycodeFor(key);
  if (!xKeycode || !isKeyCode(*xKeycode - kXKeycodeOffset)) return std::nullopt;
  return *xKeycode - kXKeycodeOffset;
}

ModifierRole modifierRoleOfCode(int code) {
  if (!isKeyCode(code)) return ModifierRole::none;
  return kRolesByXKeycode[code + kXKeycodeOffset];
}

const std::array<ModifierRole, 256>& rolesByXKeycode() {
  return kRolesByXKeycode;
}

std::optional<std::int64_t> protocolButtonOfCode(int code) {
  for (std::size_t index = 0; index < std::size(kButtons); ++index) {
    if (kButtons[index] == code) return static_cast<std::int64_t>(index) + 2;
  }
  return std::nullopt;
}

DeviceRoles rolesOfDevice(const KeyBits& keys) {
  DeviceRoles roles;
  // A keyboard has letters; a power button or a headset's volume keys alone
  // make no keyboard worth taking from the compositor.
  roles.keyboard = keys.test(KEY_A) || keys.test(KEY_SPACE) || keys.test(KEY_ENTER);
  for (const int button : kButtons) roles.extraButtons = roles.extraButtons || keys.test(button);
  return roles;
}

linux_desktop::ModifierState modifierStateOfKeys(const KeyBits& keys, bool capsLocked) {
  linux_desktop::ModifierState state;
  for (const RoleOfCode& entry : kRoles) {
    if (entry.role != ModifierRole::capsLock && keys.test(entry.code)) {
      state.held[static_cast<int>(entry.role)] = true;
    }
  }
  state.capsLocked = capsLocked;
  return state;
}

FlagWord keystrokeFlags(FlagWord modifiers) {
  constexpr std::pair<FlagWord, ModifierRole> kLeftKeys[] = {
      {0x20000, ModifierRole::leftShift},
      {0x40000, ModifierRole::leftControl},
      {0x80000, ModifierRole::leftOption},
      {0x100000, ModifierRole::leftCommand},
  };
  linux_desktop::ModifierState state;
  for (const auto& [bit, role] : kLeftKeys) {
    if ((modifiers & bit) != 0) state.held[static_cast<int>(role)] = true;
  }
  return linux_desktop::flagWord(state);
}

std::optional<linux_desktop::InputEvent> ReportTranslator::translate(int type, int code,
                                                                     int value) {
  if (type == EV_LED && code == LED_CAPSL) {
    state_.capsLocked = value != 0;
    return std::nullopt;
  }
  if (type != EV_KEY) return std::nullopt;
  if (const auto button = protocolButtonOfCode(code)) {
    if (value == 2) return std::nullopt;
    return linux_desktop::InputEvent{.type = value != 0 ? kEventOtherMouseDown : kEventOtherMouseUp,
                                     .button = *button,
                                     .flags = flags()};
  }
  const auto key = protocolKeyOfCode(code);
  if (!key) return std::nullopt;
  const ModifierRole role = modifierRoleOfCode(code);
  if (role == ModifierRole::none) {
    // An auto-repeat is reported as a fresh press.
    return linux_desktop::InputEvent{.type = value != 0 ? kEventKeyDown : kEventKeyUp,
                                     .keyCode = *key,
                                     .flags = linux_desktop::keyEventFlags(state_, *key)};
  }
  // A held modifier's repeats change nothing.
  if (value == 2) return std::nullopt;
  if (role == ModifierRole::capsLock) {
    // The compositor locks on the press; its LED confirms it a little later.
    if (value == 1) state_.capsLocked = !state_.capsLocked;
  } else {
    state_.held[static_cast<int>(role)] = value != 0;
  }
  return linux_desktop::InputEvent{.type = kEventFlagsChanged,
                                   .keyCode = linux_desktop::protocolKeyOfRole(role),
                                   .flags = flags()};
}

}  // namespace platform::evdev
