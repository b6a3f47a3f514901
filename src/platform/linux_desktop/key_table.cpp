#include "platform/linux_desktop/key_table.h"

#include <array>

namespace platform::linux_desktop {

namespace {

// X keycodes are input codes shifted by this much.
constexpr int kEvdevOffset = 8;

struct KeyPosition {
  int evdev;               // the kernel's input code of the key
  std::uint16_t protocol;  // the protocol's key code at the same position
  char usLatin;            // what it types in a US layout, for letters and digits
};

// A full 105-key PC keyboard, function keys to F20, and the few extra keys
// that have a protocol code. Keys of a PC keyboard that the protocol's
// keyboard lacks take the code that keyboard's system gives them when such a
// keyboard is plugged in: Insert is Help, Num Lock is the keypad's Clear, the
// Menu key is the contextual-menu key.
constexpr KeyPosition kPositions[] = {
    {1, 53, 0},  // Escape
    {2, 18, '1'},  {3, 19, '2'},  {4, 20, '3'},  {5, 21, '4'},  {6, 23, '5'},  {7, 22, '6'},
    {8, 26, '7'},  {9, 28, '8'},  {10, 25, '9'}, {11, 29, '0'}, {12, 27, 0},  // minus
    {13, 24, 0},                                                              // equal
    {14, 51, 0},  // Backspace (the protocol's Delete)
    {15, 48, 0},  // Tab
    {16, 12, 'q'}, {17, 13, 'w'}, {18, 14, 'e'}, {19, 15, 'r'}, {20, 17, 't'}, {21, 16, 'y'},
    {22, 32, 'u'}, {23, 34, 'i'}, {24, 31, 'o'}, {25, 35, 'p'}, {26, 33, 0},  // left bracket
    {27, 30, 0},                                                              // right bracket
    {28, 36, 0},                                                              // Return
    {29, 59, 0},                                                              // left Control
    {30, 0, 'a'},  {31, 1, 's'},  {32, 2, 'd'},  {33, 3, 'f'},  {34, 5, 'g'},  {35, 4, 'h'},
    {36, 38, 'j'}, {37, 40, 'k'}, {38, 37, 'l'}, {39, 41, 0},  // semicolon
    {40, 39, 0},                                               // apostrophe
    {41, 50, 0},                                               // grave
    {42, 56, 0},                                               // left Shift
    {43, 42, 0},                                               // backslash
    {44, 6, 'z'},  {45, 7, 'x'},  {46, 8, 'c'},  {47, 9, 'v'},  {48, 11, 'b'}, {49, 45, 'n'},
    {50, 46, 'm'}, {51, 43, 0},                                                // comma
    {52, 47, 0},                                                               // period
    {53, 44, 0},                                                               // slash
    {54, 60, 0},                                                               // right Shift
    {55, 67, 0},                                                               // keypad *
    {56, 58, 0},                                                               // left Alt (Option)
    {57, 49, 0},                                                               // space
    {58, 57, 0},                                                               // Caps Lock
    {59, 122, 0},  {60, 120, 0},  {61, 99, 0},   {62, 118, 0},  {63, 96, 0},   // F1-F5
    {64, 97, 0},   {65, 98, 0},   {66, 100, 0},  {67, 101, 0},  {68, 109, 0},  // F6-F10
    {69, 71, 0},                                // Num Lock (keypad Clear)
    {71, 89, 0},   {72, 91, 0},   {73, 92, 0},  // keypad 7 8 9
    {74, 78, 0},                                // keypad -
    {75, 86, 0},   {76, 87, 0},   {77, 88, 0},  // keypad 4 5 6
    {78, 69, 0},                                // keypad +
    {79, 83, 0},   {80, 84, 0},   {81, 85, 0},  // keypad 1 2 3
    {82, 82, 0},                                // keypad 0
    {83, 65, 0},                                // keypad decimal
    {86, 10, 0},                                // the ISO key between left Shift and Z
    {87, 103, 0},  {88, 111, 0},                // F11 F12
    {89, 94, 0},                                // JIS Ro
    {96, 76, 0},                                // keypad Enter
    {97, 62, 0},                                // right Control
    {98, 75, 0},                                // keypad /
    {100, 61, 0},                               // right Alt (Option)
    {102, 115, 0},                              // Home
    {103, 126, 0},                              // Up
    {104, 116, 0},                              // Page Up
    {105, 123, 0},                              // Left
    {106, 124, 0},                              // Right
    {107, 119, 0},                              // End
    {108, 125, 0},                              // Down
    {109, 121, 0},                              // Page Down
    {110, 114, 0},                              // Insert (Help)
    {111, 117, 0},                              // Delete (forward delete)
    {113, 74, 0},                               // Mute
    {114, 73, 0},                               // Volume Down
    {115, 72, 0},                               // Volume Up
    {117, 81, 0},                               // keypad =
    {121, 95, 0},                               // keypad comma (JIS)
    {124, 93, 0},                               // Yen (JIS)
    {125, 55, 0},                               // left Super (Command)
    {126, 54, 0},                               // right Super (Command)
    {127, 110, 0},                              // Menu (contextual menu)
    {183, 105, 0}, {184, 107, 0}, {185, 113, 0}, {186, 106, 0},  // F13-F16
    {187, 64, 0},  {188, 79, 0},  {189, 80, 0},  {190, 90, 0},   // F17-F20
};

constexpr int kXKeycodes = 256;

constexpr std::array<std::uint16_t, kXKeycodes> protocolByXKeycode() {
  std::array<std::uint16_t, kXKeycodes> table{};
  for (int keycode = 0; keycode < kXKeycodes; ++keycode) {
    table[keycode] = static_cast<std::uint16_t>(kUnmappedKeyBase + keycode);
  }
  for (const KeyPosition& position : kPositions) {
    table[position.evdev + kEvdevOffset] = position.protocol;
  }
  return table;
}

constexpr std::array<std::uint16_t, kXKeycodes> kProtocolByXKeycode = protocolByXKeycode();

constexpr std::uint16_t kRoleKeys[kModifierRoles] = {
    0,   // none
    56,  // left Shift
    60,  // right Shift
    59,  // left Control
    62,  // right Control
    58,  // left Option
    61,  // right Option
    55,  // left Command
    54,  // right Command
    57,  // Caps Lock
};

struct RoleBits {
  ModifierRole role;
  FlagWord bits;  // the modifier's own bit and the bit that tells its side
};

constexpr FlagWord kShift = 0x20000;
constexpr FlagWord kControl = 0x40000;
constexpr FlagWord kOption = 0x80000;
constexpr FlagWord kCommand = 0x100000;
constexpr FlagWord kCapsLock = 0x10000;
constexpr FlagWord kNumericPad = 0x200000;
// Set on every event the protocol's desktop delivers.
constexpr FlagWord kNonCoalesced = 0x100;

constexpr RoleBits kRoleBits[] = {
    {ModifierRole::leftControl, kControl | 0x1},   {ModifierRole::leftShift, kShift | 0x2},
    {ModifierRole::rightShift, kShift | 0x4},      {ModifierRole::leftCommand, kCommand | 0x8},
    {ModifierRole::rightCommand, kCommand | 0x10}, {ModifierRole::leftOption, kOption | 0x20},
    {ModifierRole::rightOption, kOption | 0x40},   {ModifierRole::rightControl, kControl | 0x2000},
};

constexpr std::uint16_t kKeypadKeys[] = {65, 67, 69, 71, 75, 76, 78, 81, 82, 83,
                                         84, 85, 86, 87, 88, 89, 91, 92, 95};

// X buttons 1 and 3 are the left and right buttons, 4 to 7 the wheel; the
// protocol counts extra buttons from the middle one, 2, with back and forward
// as 3 and 4.
constexpr int kBackButton = 8;
constexpr int kBackProtocolButton = 3;

}  // namespace

std::uint16_t protocolKey(int xKeycode) {
  if (xKeycode < 0 || xKeycode >= kXKeycodes) return kUnmappedKeyBase;
  return kProtocolByXKeycode[xKeycode];
}

std::optional<int> xKeycodeFor(std::uint16_t key) {
  for (const KeyPosition& position : kPositions) {
    if (position.protocol == key) return position.evdev + kEvdevOffset;
  }
  if (key >= kUnmappedKeyBase && key < kUnmappedKeyBase + kXKeycodes) {
    const int keycode = key - kUnmappedKeyBase;
    if (kProtocolByXKeycode[keycode] == key) return keycode;
  }
  return std::nullopt;
}

std::uint16_t protocolKeyOfRole(ModifierRole role) {
  return kRoleKeys[static_cast<int>(role)];
}

std::optional<char> usLatinCharacter(std::uint16_t key) {
  for (const KeyPosition& position : kPositions) {
    if (position.protocol == key && position.usLatin != 0) return position.usLatin;
  }
  return std::nullopt;
}

bool isKeypadKey(std::uint16_t key) {
  for (const std::uint16_t keypad : kKeypadKeys) {
    if (keypad == key) return true;
  }
  return false;
}

FlagWord flagWord(const ModifierState& state) {
  FlagWord flags = kNonCoalesced;
  for (const RoleBits& role : kRoleBits) {
    if (state.held[static_cast<int>(role.role)]) flags |= role.bits;
  }
  if (state.capsLocked) flags |= kCapsLock;
  return flags;
}

FlagWord keyEventFlags(const ModifierState& state, std::uint16_t key) {
  return flagWord(state) | (isKeypadKey(key) ? kNumericPad : 0);
}

std::optional<std::int64_t> protocolButton(int xButton) {
  if (xButton == 2) return 2;
  if (xButton >= kBackButton) return xButton - kBackButton + kBackProtocolButton;
  return std::nullopt;
}

std::optional<int> xButtonFor(std::int64_t button) {
  if (button == 2) return 2;
  if (button >= kBackProtocolButton && button <= 255 - kBackButton + kBackProtocolButton) {
    return static_cast<int>(button - kBackProtocolButton + kBackButton);
  }
  return std::nullopt;
}

}  // namespace platform::linux_desktop
