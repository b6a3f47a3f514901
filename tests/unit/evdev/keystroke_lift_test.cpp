#include "platform/evdev/keystroke_lift.h"

#include <gtest/gtest.h>

namespace {

using platform::evdev::KeyBits;
using platform::evdev::liftFor;
using platform::evdev::LiftStep;
using platform::evdev::ModifierHolder;
using platform::evdev::Route;

constexpr int kKeyboard = 1;
constexpr int kPosting = -1;
constexpr platform::FlagWord kControl = 0x40000;

KeyBits keys(std::initializer_list<int> codes) {
  KeyBits bits;
  for (const int code : codes) bits.set(code);
  return bits;
}

struct LiftCase {
  const char* name;
  std::vector<ModifierHolder> holders;
  platform::FlagWord wanted;
  std::vector<LiftStep> before;
};

TEST(KeystrokeLift, LetsGoOfEachHeldModifierWhereTheCompositorSawItAndPressesTheMissing) {
  const std::vector<LiftCase> cases = {
      {"nothing held: Control pressed on the posting keyboard",
       {{kKeyboard, Route::monitored, {}}},
       kControl,
       {{kPosting, Route::posted, KEY_LEFTCTRL, 1}}},
      {"Shift held on a device the compositor reads: released there",
       {{kKeyboard, Route::monitored, keys({KEY_LEFTSHIFT, KEY_A})}},
       kControl,
       {{kKeyboard, Route::monitored, KEY_LEFTSHIFT, 0},
        {kPosting, Route::posted, KEY_LEFTCTRL, 1}}},
      {"Shift held through a twin: released on the twin",
       {{kKeyboard, Route::grabbed, keys({KEY_RIGHTSHIFT})}},
       0,
       {{kKeyboard, Route::grabbed, KEY_RIGHTSHIFT, 0}}},
      {"the user's own right Control serves the keystroke",
       {{kKeyboard, Route::grabbed, keys({KEY_RIGHTCTRL, KEY_LEFTALT})}},
       kControl,
       {{kKeyboard, Route::grabbed, KEY_LEFTALT, 0}}},
  };
  for (const LiftCase& lift : cases) {
    SCOPED_TRACE(lift.name);
    const auto plan = liftFor(lift.holders, kPosting, lift.wanted);
    EXPECT_EQ(plan.before, lift.before);
    // Undone in reverse.
    ASSERT_EQ(plan.after.size(), plan.before.size());
    for (std::size_t index = 0; index < plan.before.size(); ++index) {
      const LiftStep& undone = plan.before[plan.before.size() - 1 - index];
      EXPECT_EQ(plan.after[index],
                (LiftStep{undone.device, undone.route, undone.code, 1 - undone.value}));
    }
  }
}

}  // namespace
