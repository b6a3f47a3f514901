// The modifier changes around a posted keystroke, so that the compositor
// sees exactly the keystroke's own modifiers whatever the user holds. Pure;
// any thread.
//
// The compositor counts a key as down while any device holds it, and drops a
// release from a device that does not hold the key; so each held modifier is
// let go of on the device that pressed it for the compositor.
#pragma once

#include <vector>

#include "platform/evdev/frame_pipeline.h"

namespace platform::evdev {

// The modifier keys the compositor sees down from one device: a device it
// reads itself (monitored), the twin of one the helper holds (grabbed), or
// the helper's posting keyboard (posted).
struct ModifierHolder {
  int device = 0;
  Route route = Route::monitored;
  KeyBits down;
};

struct LiftStep {
  int device = 0;
  Route route = Route::monitored;
  int code = 0;
  int value = 0;
  bool operator==(const LiftStep&) const = default;
};

struct LiftPlan {
  std::vector<LiftStep> before;  // ahead of the key-down
  std::vector<LiftStep> after;   // behind the key-up, in reverse
};

// postingDevice: where modifiers the keystroke needs are pressed.
LiftPlan liftFor(const std::vector<ModifierHolder>& holders, int postingDevice, FlagWord wanted);

}  // namespace platform::evdev
