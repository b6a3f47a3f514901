#include "platform/evdev/keystroke_lift.h"

#include <algorithm>

#include "platform/linux_desktop/keystroke_plan.h"

namespace platform::evdev {

namespace {

constexpr int kXKeycodeOffset = 8;

std::array<bool, 256> xKeysDown(const KeyBits& down) {
  std::array<bool, 256> keys{};
  for (int code = 0; code + kXKeycodeOffset < 256; ++code) {
    keys[code + kXKeycodeOffset] = down.test(code);
  }
  return keys;
}

}  // namespace

LiftPlan liftFor(const std::vector<ModifierHolder>& holders, int postingDevice, FlagWord wanted) {
  LiftPlan plan;
  KeyBits all;
  for (const ModifierHolder& holder : holders) {
    all |= holder.down;
    const linux_desktop::ModifierChanges changes =
        linux_desktop::modifierChangesFor(rolesByXKeycode(), xKeysDown(holder.down), wanted);
    for (const int xKeycode : changes.release) {
      plan.before.push_back({holder.device, holder.route, xKeycode - kXKeycodeOffset, 0});
    }
  }
  const linux_desktop::ModifierChanges changes =
      linux_desktop::modifierChangesFor(rolesByXKeycode(), xKeysDown(all), wanted);
  for (const int xKeycode : changes.press) {
    plan.before.push_back({postingDevice, Route::posted, xKeycode - kXKeycodeOffset, 1});
  }
  for (auto step = plan.before.rbegin(); step != plan.before.rend(); ++step) {
    plan.after.push_back({step->device, step->route, step->code, 1 - step->value});
  }
  return plan;
}

}  // namespace platform::evdev
