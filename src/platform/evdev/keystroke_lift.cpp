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

// The one holder every release is on, when it can type the keystroke too.
const ModifierHolder* typingHolder(const std::vector<ModifierHolder>& holders,
                                   const std::vector<LiftStep>& releases, int key,
                                   const std::vector<int>& presses) {
  if (releases.empty()) return nullptr;
  const LiftStep& first = releases.front();
  const bool oneHolder = std::all_of(releases.begin(), releases.end(), [&](const LiftStep& step) {
    return step.device == first.device && step.route == first.route;
  });
  if (!oneHolder) return nullptr;
  const auto holder = std::find_if(holders.begin(), holders.end(), [&](const ModifierHolder& h) {
    return h.device == first.device && h.route == first.route;
  });
  if (holder == holders.end() || !holder->keys.test(key)) return nullptr;
  const bool typesPresses = std::all_of(presses.begin(), presses.end(),
                                        [&](int code) { return holder->keys.test(code); });
  return typesPresses ? &*holder : nullptr;
}

}  // namespace

LiftPlan liftFor(const std::vector<ModifierHolder>& holders, int postingDevice, int key,
                 FlagWord wanted) {
  LiftPlan plan{.device = postingDevice, .route = Route::posted, .before = {}, .after = {}};
  KeyBits all;
  for (const ModifierHolder& holder : holders) {
    all |= holder.down;
    const linux_desktop::ModifierChanges changes =
        linux_desktop::modifierChangesFor(rolesByXKeycode(), xKeysDown(holder.down), wanted);
    for (const int xKeycode : changes.release) {
      plan.before.push_back({holder.device, holder.route, xKeycode - kXKeycodeOffset, 0});
    }
  }
  std::vector<int> presses;
  for (const int xKeycode :
       linux_desktop::modifierChangesFor(rolesByXKeycode(), xKeysDown(all), wanted).press) {
    presses.push_back(xKeycode - kXKeycodeOffset);
  }
  if (const ModifierHolder* holder = typingHolder(holders, plan.before, key, presses)) {
    plan.device = holder->device;
    plan.route = holder->route;
  }
  for (const int code : presses) plan.before.push_back({plan.device, plan.route, code, 1});
  for (auto step = plan.before.rbegin(); step != plan.before.rend(); ++step) {
    plan.after.push_back({step->device, step->route, step->code, 1 - step->value});
  }
  return plan;
}

void skipStep(LiftPlan& plan, const LiftStep& step) {
  std::erase(plan.after, LiftStep{step.device, step.route, step.code, 1 - step.value});
}

}  // namespace platform::evdev
