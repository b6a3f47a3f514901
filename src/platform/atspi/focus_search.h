// Finding the element with keyboard focus inside an application, and the
// element states and children the search reads.
//
// Threads: the backend thread only.
#pragma once

#include "platform/atspi/backend.h"
#include "platform/atspi/bus_calls.h"

#include <optional>
#include <vector>

namespace platform::atspi {

// The children of accessible, as many as deadline leaves time to ask for.
std::vector<AccessibleRef> childrenOf(AtspiAccessible* accessible, Clock::time_point deadline);
// Whether accessible's state set holds state.
bool hasState(AtspiAccessible* accessible, AtspiStateType state);

// Listens for focus changes, which tell when a field found by a walk must be
// looked for again. Called once, on the backend thread.
void listenForFocus();

// The focused element under the application's active window (under any of its
// windows when none is active), or none, and its role where it was read on
// the way, and what it holds where that was read with its check (never for a
// password field). Each libatspi call waits no longer than deadline.
struct Focused {
  AccessibleRef element;
  std::optional<AtspiRole> role;
  std::optional<FieldReading> reading;
};
Focused focusedIn(AtspiAccessible* application, Clock::time_point deadline);

}  // namespace platform::atspi
