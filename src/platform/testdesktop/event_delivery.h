// The path of an input event: hardware state, the event tap and its callback,
// and the records of what got past the tap and what the helper posted.
//
// Threads: deliverEvent and disableTap run on the main thread and call the
// tap's callback there without any lock held. All other state (the tap's
// mask, callback and switches, the key and flag state, the records) is
// guarded by one mutex inside event_delivery.cpp; any thread may call the
// rest.
#pragma once

#include <cstdint>
#include <set>

#include "platform/events.h"
#include "platform/json.h"
#include "platform/testdesktop/event_record.h"

namespace platform::testdesktop {

struct Delivery {
  bool passed = true;  // the event reached the applications
  bool seen = false;   // the tap's callback got it
};

// Whether the next tap request is granted (set-up may refuse it).
void setTapAllowed(bool allowed);
bool tapAllowed();

// The one tap of the process: created disabled and detached.
void installTap(std::uint64_t mask, TapCallback callback);
void removeTap();
void attachTap();
void setTapEnabled(bool enabled);

// Updates the key and flag state, hands the event to the callback when the
// tap takes it, and records it as delivered when it got past.
Delivery deliverEvent(const Event& event);
// Switches the tap off and calls the callback with pseudoType; true when the
// tap is on again afterwards.
bool disableTap(EventType pseudoType);

// Key codes are 16-bit virtual key codes.
void setKeysDown(const std::set<std::uint16_t>& keys);
bool keyIsDown(std::uint16_t key);
void setFlagState(FlagWord flags);
FlagWord flagState();

void recordPosted(const Event& event);
// The records since the last take, oldest first, as the control channel
// reports them.
Json takeDelivered();
Json takePosted();

}  // namespace platform::testdesktop
