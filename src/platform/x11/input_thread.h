// The input thread: serves the monitoring connection (XInput2 raw events and
// XKB state, turned into input events for the main thread) and the grab
// connection (the chords' passive grabs and the decision on each claimed
// press), for the life of the process.
//
// Threads: startInputThread and claimChords are called on the main thread;
// keyboardMap and keyIsDownInReadEvents from any thread. Everything else
// runs on the input thread, which never waits for the main thread, so a
// parent that stops reading never holds up the user's keyboard.
#pragma once

#include <functional>
#include <vector>

#include "platform/events.h"
#include "platform/linux_desktop/event_handover.h"
#include "platform/x11/display.h"
#include "platform/x11/keyboard_map.h"

namespace platform::x11 {

struct InputConnections {
  UniqueDisplay monitor;
  UniqueDisplay grabs;
  int inputExtensionOpcode = 0;
  int keyboardEventBase = 0;
};

// Starts serving; wakeMain is called on the input thread when handover
// gained events after the main thread had taken all of them.
void startInputThread(InputConnections connections, linux_desktop::EventHandover& handover,
                      std::function<void()> wakeMain);
// The chords to claim from now on; the input thread grabs them soon after.
void claimChords(std::vector<SwallowChord> chords);
// Whether the key is down after the events the input thread has read: behind
// the X server, which may already have later events, and never behind the
// main thread's events.
bool keyIsDownInReadEvents(int keycode);
// The layout's modifier keys as the input thread last read them.
KeyboardMap keyboardMap();

}  // namespace platform::x11
