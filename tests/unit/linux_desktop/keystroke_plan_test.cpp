#include "platform/linux_desktop/keystroke_plan.h"

#include <gtest/gtest.h>

namespace {

using platform::linux_desktop::ModifierRole;

// A default Xvfb keyboard's modifier keys.
constexpr int kShiftL = 50;
constexpr int kShiftR = 62;
constexpr int kControlL = 37;
constexpr int kControlR = 105;
constexpr int kAltL = 64;
constexpr int kSuperL = 133;
constexpr int kCapsLock = 66;

std::array<ModifierRole, 256> xvfbRoles() {
  std::array<ModifierRole, 256> roles{};
  roles[kShiftL] = ModifierRole::leftShift;
  roles[kShiftR] = ModifierRole::rightShift;
  roles[kControlL] = ModifierRole::leftControl;
  roles[kControlR] = ModifierRole::rightControl;
  roles[kAltL] = ModifierRole::leftOption;
  roles[kSuperL] = ModifierRole::leftCommand;
  roles[kCapsLock] = ModifierRole::capsLock;
  return roles;
}

struct PlanCase {
  const char* name;
  std::vector<int> down;
  platform::FlagWord wanted;
  std::vector<int> release;
  std::vector<int> press;
};

void PrintTo(const PlanCase& c, std::ostream* out) {
  *out << c.name;
}

class KeystrokeModifiers : public testing::TestWithParam<PlanCase> {};

TEST_P(KeystrokeModifiers, ExactlyTheKeystrokesOwn) {
  const PlanCase& c = GetParam();
  std::array<bool, 256> down{};
  for (const int keycode : c.down) down[keycode] = true;
  const auto changes = platform::linux_desktop::modifierChangesFor(xvfbRoles(), down, c.wanted);
  EXPECT_EQ(changes.release, c.release);
  EXPECT_EQ(changes.press, c.press);
}

const PlanCase kPlanCases[] = {
    {"pasteWithNothingHeld", {}, 0x40000, {}, {kControlL}},
    {"pasteWhileShiftHeld", {kShiftL}, 0x40000, {kShiftL}, {kControlL}},
    {"pasteWhileRightControlHeld", {kControlR}, 0x40000, {}, {}},
    {"pasteWhileOptionAndShiftHeld", {kShiftL, kAltL}, 0x40000, {kShiftL, kAltL}, {kControlL}},
    {"enterWhileCommandHeld", {kSuperL}, 0, {kSuperL}, {}},
    {"enterWhileBothShiftsHeld", {kShiftL, kShiftR}, 0, {kShiftL, kShiftR}, {}},
    {"capsLockKeyIsNoModifierToLift", {kCapsLock}, 0, {}, {}},
    {"ordinaryKeysUntouched", {38, 55}, 0x40000, {}, {kControlL}},
    {"commandShortcut", {}, 0x100000, {}, {kSuperL}},
};

INSTANTIATE_TEST_SUITE_P(X11, KeystrokeModifiers, testing::ValuesIn(kPlanCases),
                         [](const auto& info) { return info.param.name; });

TEST(KeystrokeModifiers, ALayoutWithoutTheModifierUsesItsUsualPosition) {
  const auto changes = platform::linux_desktop::modifierChangesFor({}, {}, 0x40000);
  EXPECT_EQ(changes.press, std::vector<int>{kControlL});
}

}  // namespace
