// The test desktop's input events, as the tap and the applications see them.
//
// Threads: an event is a plain value; whoever holds it owns it.
#pragma once

#include <cstdint>

#include "platform/events.h"

namespace platform {

namespace testdesktop {
// Where an event entered: the user's hardware, or a keystroke the helper posted.
enum class Origin { user, post };
}  // namespace testdesktop

struct Event {
  EventType type = 0;
  std::int64_t keyCode = 0;  // field 9, for key and modifier events
  std::int64_t button = 0;   // field 3, for extra-button events
  FlagWord flags = 0;
  testdesktop::Origin origin = testdesktop::Origin::user;
};

struct EventSource {};

struct TapPort {};

}  // namespace platform
