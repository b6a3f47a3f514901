#include "platform/evdev/keystroke_lift.h"

#include <gtest/gtest.h>

namespace {

using platform::evdev::KeyBits;
using platform::evdev::liftFor;
using platform::evdev::LiftStep;
using platform::evdev::ModifierHolder;
using platform::evdev::Route;
using platform::evdev::skipStep;

constexpr int kKeyboard = 1;
constexpr int kOther = 2;
constexpr int kPosting = -1;
constexpr platform::FlagWord kControl = 0x40000;

KeyBits keys(std::initializer_list<int> codes) {
  KeyBits bits;
  for (const int code : codes) bits.set(code);
  return bits;
}

const KeyBits kFullKeyboard = KeyBits{}.set();

ModifierHolder holder(int device, Route route, KeyBits down, KeyBits typable = kFullKeyboard) {
  return {.device = device, .route = route, .down = down, .keys = typable};
}

struct LiftCase {
  const char* name;
  std::vector<ModifierHolder> holders;
  int key;
  platform::FlagWord wanted;
  std::vector<LiftStep> before;
  int device;  // where the key is typed
  Route route;
};

TEST(KeystrokeLift, LetsGoOfHeldModifiersWhereTheCompositorSawThemAndTypesThereToo) {
  const std::vector<LiftCase> cases = {
      {"nothing held: all on the posting keyboard",
       {holder(kKeyboard, Route::monitored, {})},
       KEY_V,
       kControl,
       {{kPosting, Route::posted, KEY_LEFTCTRL, 1}},
       kPosting,
       Route::posted},
      {"Shift held on a device the compositor reads: all on that device",
       {holder(kKeyboard, Route::monitored, keys({KEY_LEFTSHIFT, KEY_A}))},
       KEY_V,
       kControl,
       {{kKeyboard, Route::monitored, KEY_LEFTSHIFT, 0},
        {kKeyboard, Route::monitored, KEY_LEFTCTRL, 1}},
       kKeyboard,
       Route::monitored},
      {"Shift held through a twin: all on the twin",
       {holder(kKeyboard, Route::grabbed, keys({KEY_RIGHTSHIFT}))},
       KEY_ENTER,
       0,
       {{kKeyboard, Route::grabbed, KEY_RIGHTSHIFT, 0}},
       kKeyboard,
       Route::grabbed},
      {"the user's own right Control serves the keystroke",
       {holder(kKeyboard, Route::grabbed, keys({KEY_RIGHTCTRL, KEY_LEFTALT}))},
       KEY_V,
       kControl,
       {{kKeyboard, Route::grabbed, KEY_LEFTALT, 0}},
       kKeyboard,
       Route::grabbed},
      {"Control held, nothing to let go of: the key on the posting keyboard",
       {holder(kKeyboard, Route::monitored, keys({KEY_LEFTCTRL}))},
       KEY_V,
       kControl,
       {},
       kPosting,
       Route::posted},
      {"modifiers let go of on two devices: the key on the posting keyboard",
       {holder(kKeyboard, Route::monitored, keys({KEY_LEFTSHIFT})),
        holder(kOther, Route::monitored, keys({KEY_LEFTALT}))},
       KEY_ENTER,
       0,
       {{kKeyboard, Route::monitored, KEY_LEFTSHIFT, 0},
        {kOther, Route::monitored, KEY_LEFTALT, 0}},
       kPosting,
       Route::posted},
      {"a device without the key, or that the helper may not write to",
       {holder(kKeyboard, Route::monitored, keys({KEY_LEFTSHIFT}), keys({KEY_LEFTSHIFT}))},
       KEY_V,
       kControl,
       {{kKeyboard, Route::monitored, KEY_LEFTSHIFT, 0},
        {kPosting, Route::posted, KEY_LEFTCTRL, 1}},
       kPosting,
       Route::posted},
  };
  for (const LiftCase& lift : cases) {
    SCOPED_TRACE(lift.name);
    const auto plan = liftFor(lift.holders, kPosting, lift.key, lift.wanted);
    EXPECT_EQ(plan.before, lift.before);
    EXPECT_EQ(plan.device, lift.device);
    EXPECT_EQ(plan.route, lift.route);
    // Undone in reverse.
    ASSERT_EQ(plan.after.size(), plan.before.size());
    for (std::size_t index = 0; index < plan.before.size(); ++index) {
      const LiftStep& undone = plan.before[plan.before.size() - 1 - index];
      EXPECT_EQ(plan.after[index],
                (LiftStep{undone.device, undone.route, undone.code, 1 - undone.value}));
    }
  }
}

// The user let go of Shift before the helper could: Control is still let
// go of afterwards, and Shift is not pressed again.
TEST(KeystrokeLift, AStepNotWrittenIsNotUndone) {
  auto plan = liftFor({holder(kKeyboard, Route::monitored, keys({KEY_LEFTSHIFT, KEY_RIGHTCTRL}))},
                      kPosting, KEY_ENTER, 0);
  ASSERT_EQ(plan.before, (std::vector<LiftStep>{{kKeyboard, Route::monitored, KEY_LEFTSHIFT, 0},
                                                {kKeyboard, Route::monitored, KEY_RIGHTCTRL, 0}}));
  skipStep(plan, plan.before.front());
  EXPECT_EQ(plan.after, (std::vector<LiftStep>{{kKeyboard, Route::monitored, KEY_RIGHTCTRL, 1}}));
}

}  // namespace
