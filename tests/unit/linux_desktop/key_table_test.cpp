#include "platform/linux_desktop/key_table.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using platform::linux_desktop::ModifierRole;
using platform::linux_desktop::ModifierState;

struct KeyCase {
  const char* name;
  int xKeycode;
  std::uint16_t protocol;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.name;
}

class KeyPositions : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyPositions, TranslateBothWays) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(platform::linux_desktop::protocolKey(c.xKeycode), c.protocol);
  EXPECT_EQ(platform::linux_desktop::xKeycodeFor(c.protocol), c.xKeycode);
}

// X keycodes as Xvfb and the evdev driver number them.
const KeyCase kKeyCases[] = {
    {"letterA", 38, 0},
    {"letterV", 55, 9},
    {"digit1", 10, 18},
    {"digit0", 19, 29},
    {"returnKey", 36, 36},
    {"space", 65, 49},
    {"backspaceIsDelete", 22, 51},
    {"escape", 9, 53},
    {"isoKeyBesideShift", 94, 10},
    {"f1", 67, 122},
    {"f12", 96, 111},
    {"f13", 191, 105},
    {"f20", 198, 90},
    {"insertIsHelp", 118, 114},
    {"forwardDelete", 119, 117},
    {"leftArrow", 113, 123},
    {"upArrow", 111, 126},
    {"keypadEnter", 104, 76},
    {"keypad0", 90, 82},
    {"keypad9", 81, 92},
    {"numLockIsClear", 77, 71},
    {"menuIsContextualMenu", 135, 110},
    {"printScreenHasItsOwnCode", 107, 0x200 + 107},
    {"pauseHasItsOwnCode", 127, 0x200 + 127},
    {"highestKeycode", 255, 0x200 + 255},
};

INSTANTIATE_TEST_SUITE_P(X11, KeyPositions, testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return info.param.name; });

TEST(KeyPositions, EveryXKeycodeHasItsOwnProtocolCode) {
  std::set<std::uint16_t> seen;
  for (int keycode = 8; keycode < 256; ++keycode) {
    const std::uint16_t key = platform::linux_desktop::protocolKey(keycode);
    EXPECT_TRUE(seen.insert(key).second) << "keycode " << keycode << " shares code " << key;
    EXPECT_EQ(platform::linux_desktop::xKeycodeFor(key), keycode);
  }
}

TEST(KeyPositions, CodesNoKeyGivesHaveNoKeycode) {
  EXPECT_EQ(platform::linux_desktop::xKeycodeFor(63), std::nullopt);  // Fn: no PC key
  EXPECT_EQ(platform::linux_desktop::xKeycodeFor(0x200 + 38),
            std::nullopt);  // A has a code of its own
  EXPECT_EQ(platform::linux_desktop::xKeycodeFor(0xFFFF), std::nullopt);
}

TEST(KeyPositions, LatinCharactersOfLettersAndDigits) {
  EXPECT_EQ(platform::linux_desktop::usLatinCharacter(9), 'v');
  EXPECT_EQ(platform::linux_desktop::usLatinCharacter(29), '0');
  EXPECT_EQ(platform::linux_desktop::usLatinCharacter(36), std::nullopt);
}

struct FlagCase {
  const char* name;
  std::vector<ModifierRole> held;
  bool capsLocked;
  platform::FlagWord flags;
};

void PrintTo(const FlagCase& c, std::ostream* out) {
  *out << c.name;
}

class FlagWords : public testing::TestWithParam<FlagCase> {};

TEST_P(FlagWords, CarryTheModifierAndItsSide) {
  const FlagCase& c = GetParam();
  ModifierState state;
  for (const ModifierRole role : c.held) state.held[static_cast<int>(role)] = true;
  state.capsLocked = c.capsLocked;
  EXPECT_EQ(platform::linux_desktop::flagWord(state), c.flags);
}

const FlagCase kFlagCases[] = {
    {"nothing", {}, false, 0x100},
    {"leftShift", {ModifierRole::leftShift}, false, 0x20102},
    {"rightShift", {ModifierRole::rightShift}, false, 0x20104},
    {"bothShifts", {ModifierRole::leftShift, ModifierRole::rightShift}, false, 0x20106},
    {"leftControl", {ModifierRole::leftControl}, false, 0x40101},
    {"rightControl", {ModifierRole::rightControl}, false, 0x42100},
    {"leftOption", {ModifierRole::leftOption}, false, 0x80120},
    {"rightOption", {ModifierRole::rightOption}, false, 0x80140},
    {"leftCommand", {ModifierRole::leftCommand}, false, 0x100108},
    {"rightCommand", {ModifierRole::rightCommand}, false, 0x100110},
    {"capsLock", {}, true, 0x10100},
    {"controlShiftCaps", {ModifierRole::leftControl, ModifierRole::leftShift}, true, 0x70103},
};

INSTANTIATE_TEST_SUITE_P(X11, FlagWords, testing::ValuesIn(kFlagCases),
                         [](const auto& info) { return info.param.name; });

TEST(FlagWords, KeypadKeysCarryTheKeypadBitAndFnIsNeverSet) {
  const ModifierState none;
  EXPECT_EQ(platform::linux_desktop::keyEventFlags(none, 83), 0x200100u);  // keypad 1
  EXPECT_EQ(platform::linux_desktop::keyEventFlags(none, 18), 0x100u);     // 1
  ModifierState all;
  for (bool& held : all.held) held = true;
  all.capsLocked = true;
  EXPECT_EQ(platform::linux_desktop::flagWord(all) & 0x800000, 0u);
}

struct ButtonCase {
  const char* name;
  int xButton;
  std::optional<std::int64_t> protocol;
};

void PrintTo(const ButtonCase& c, std::ostream* out) {
  *out << c.name;
}

class Buttons : public testing::TestWithParam<ButtonCase> {};

TEST_P(Buttons, ExtraButtonsOnly) {
  const ButtonCase& c = GetParam();
  EXPECT_EQ(platform::linux_desktop::protocolButton(c.xButton), c.protocol);
  if (c.protocol) {
    EXPECT_EQ(platform::linux_desktop::xButtonFor(*c.protocol), c.xButton);
  }
}

const ButtonCase kButtonCases[] = {
    {"left", 1, std::nullopt},
    {"middle", 2, 2},
    {"right", 3, std::nullopt},
    {"wheelUp", 4, std::nullopt},
    {"wheelRight", 7, std::nullopt},
    {"back", 8, 3},
    {"forward", 9, 4},
    {"tenth", 10, 5},
};

INSTANTIATE_TEST_SUITE_P(X11, Buttons, testing::ValuesIn(kButtonCases),
                         [](const auto& info) { return info.param.name; });

TEST(Buttons, NumbersWithoutAnXButton) {
  EXPECT_EQ(platform::linux_desktop::xButtonFor(0), std::nullopt);
  EXPECT_EQ(platform::linux_desktop::xButtonFor(1), std::nullopt);
  EXPECT_EQ(platform::linux_desktop::xButtonFor(-3), std::nullopt);
  EXPECT_EQ(platform::linux_desktop::xButtonFor(1000), std::nullopt);
}

}  // namespace
