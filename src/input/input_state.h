// The input monitor's state.
//
// Threads: main thread only (tap callback and main-queue work); no lock.
#pragma once

#include <cstdint>
#include <set>

#include "platform/events.h"

// Keys whose key-down the tap saw and whose key-up it has neither seen nor
// found by releaseStale; swallowed keys included.
extern std::set<std::int64_t> heldKeys;
// Keys whose key-down was swallowed and whose key-up has not come yet.
extern std::set<std::int64_t> swallowedKeys;
// Extra mouse buttons whose button-down was swallowed and whose button-up has
// not come yet.
extern std::set<std::int64_t> swallowedButtons;
// The tap, once start-up has created it.
extern platform::TapPort* tap;
