// Where a posted keystroke is typed and the modifier changes around it, so
// that the compositor sees exactly the keystroke's own modifiers whatever the
// user holds. Pure; any thread.
//
// The compositor counts a key as down while any device holds it, and drops a
// release from a device that does not hold the key; so each held modifier is
// let go of on the device that pressed it for the compositor. It keeps the
// order of events within a device only: a modifier let go of on one device
// and a key typed on another can reach the application in either order. So
// where the user's modifiers are let go of on one device, the keystroke is
// typed on that device too.
#pragma once

#include <vector>

#include "platform/evdev/frame_pipeline.h"

namespace platform::evdev {

// The modifier keys the compositor sees down from one device: a device it
// reads itself (monitored), the twin of one the helper holds (grabbed), or
// the helper's posting keyboard (posted); and the keys it can type.
struct ModifierHolder {
  int device = 0;
  Route route = Route::monitored;
  KeyBits down;
  KeyBits keys;
};

struct LiftStep {
  int device = 0;
  Route route = Route::monitored;
  int code = 0;
  int value = 0;
  bool operator==(const LiftStep&) const = default;
};

struct LiftPlan {
  // Where the keystroke's key and the modifiers it needs are typed.
  int device = 0;
  Route route = Route::posted;
  std::vector<LiftStep> before;  // ahead of the key-down
  std::vector<LiftStep> after;   // behind the key-up, in reverse
};

// postingDevice: the helper's own keyboard, which can type every key; key:
// the keystroke's kernel key code.
LiftPlan liftFor(const std::vector<ModifierHolder>& holders, int postingDevice, int key,
                 FlagWord wanted);

// A step ahead of the key that was not written, since the device had made
// that change already (the user let go of the key first): it is not undone
// behind the key-up either.
void skipStep(LiftPlan& plan, const LiftStep& step);

}  // namespace platform::evdev
