// The X11 backend of the platform's event services (platform/events.h):
// XInput2 raw events for the tap, passive grabs for the chords, XTEST for
// the keystrokes.
//
// Threads: everything here runs on the main thread, which owns the main
// connection (key state queries and XTEST posting). Input arrives from the
// input thread through the hand-over.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/events.h"
#include "platform/linux_desktop/event_handover.h"

namespace platform::x11 {

// Opens the connections; false when the display or an extension the
// backend needs is missing.
bool openInput();
void startInput(linux_desktop::EventHandover& handover, std::function<void()> wakeMain);
bool keyIsDownNow(std::uint16_t key);
FlagWord flagsNow();
// Types a key-down or key-up with exactly the flags' modifiers.
void postKey(std::uint16_t key, bool down, FlagWord flags);

}  // namespace platform::x11
