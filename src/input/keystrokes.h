// Keystroke synthesis for "paste" and "enter".
//
// Threads: main thread only (queued on the main queue).
#pragma once

#include <cstdint>

#include "platform/events.h"

// Types key with exactly flags (replacing whatever modifiers the user holds):
// a key-down, then at once its key-up, posted where hardware input enters.
void post(std::uint16_t key, platform::FlagWord flags);
