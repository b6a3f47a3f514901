#include "platform/x11/xtest_keys.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using platform::linux_desktop::ModifierRole;
using platform::x11::KeyboardKeys;
using platform::x11::KeyDown;
using platform::x11::ModifierRoles;

constexpr int kShift = 50;
constexpr int kControl = 37;
constexpr int kAlt = 64;
constexpr int kCapsLock = 66;
constexpr int kA = 38;

ModifierRoles roles() {
  ModifierRoles roles{};
  roles[kShift] = ModifierRole::leftShift;
  roles[kControl] = ModifierRole::leftControl;
  roles[kAlt] = ModifierRole::leftOption;
  roles[kCapsLock] = ModifierRole::capsLock;
  return roles;
}

KeyDown down(std::initializer_list<int> keycodes) {
  KeyDown keys{};
  for (const int keycode : keycodes) keys[keycode] = true;
  return keys;
}

struct StaleCase {
  const char* name;
  KeyboardKeys keys;
  std::vector<int> stale;
};

TEST(XtestKeys, LetsGoOfModifiersLeftDownOnTheXtestDeviceAlone) {
  const std::vector<StaleCase> cases = {
      {"nothing down", {}, {}},
      {"Control left on XTEST after the user let go",
       {.core = {}, .xtest = down({kControl}), .others = {}},
       {kControl}},
      {"held through XTEST, as under Xvfb",
       {.core = down({kShift}), .xtest = down({kShift}), .others = {}},
       {}},
      {"a letter and Caps Lock are not modifiers to let go of",
       {.core = {}, .xtest = down({kA, kCapsLock}), .others = {}},
       {}},
  };
  for (const StaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::x11::staleOnXtest(roles(), c.keys), c.stale);
  }
}

struct AgainCase {
  const char* name;
  std::vector<int> released;
  KeyDown xtestBefore;
  KeyDown othersNow;
  std::vector<int> again;
};

TEST(XtestKeys, PressesAgainWhatTheUserStillHolds) {
  const std::vector<AgainCase> cases = {
      {"held on a keyboard still", {kShift}, {}, down({kShift}), {kShift}},
      {"let go of on the keyboard meanwhile", {kShift}, {}, {}, {}},
      {"held through XTEST", {kShift, kAlt}, down({kShift, kAlt}), {}, {kShift, kAlt}},
      {"one of two let go of", {kShift, kAlt}, {}, down({kAlt}), {kAlt}},
  };
  for (const AgainCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::x11::pressAgain(c.released, c.xtestBefore, c.othersNow), c.again);
  }
}

struct LetGoCase {
  const char* name;
  KeyboardKeys keys;
  int keycode;
  bool letGo;
};

TEST(XtestKeys, LetsGoOnXtestOfAModifierNoKeyboardHolds) {
  const std::vector<LetGoCase> cases = {
      {"pressed again for the user, who let go",
       {.core = {}, .xtest = down({kShift}), .others = {}},
       kShift,
       true},
      {"another keyboard holds it still",
       {.core = down({kShift}), .xtest = down({kShift}), .others = down({kShift})},
       kShift,
       false},
      {"not down on XTEST", {}, kShift, false},
      {"not a modifier", {.core = {}, .xtest = down({kA}), .others = {}}, kA, false},
  };
  for (const LetGoCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::x11::letGoOnXtest(roles(), c.keys, c.keycode), c.letGo);
  }
}

}  // namespace
