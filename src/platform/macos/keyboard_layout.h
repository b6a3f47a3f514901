// The user's current keyboard layout, read through the Text Input Source
// services.
//
// Threads: the main thread only, where the system keeps the current input
// source; the helper reads it in main-queue work.
#pragma once

#include <vector>

#include "platform/macos/paste_key.h"

namespace platform::macos {

// What each virtual key types while Command alone is held, in the current
// keyboard layout; empty when the layout cannot be read.
std::vector<KeyCharacters> commandLayout();

}  // namespace platform::macos
