// The input thread of the kernel's input devices: reads every keyboard and
// pointer, hands their events to the main thread for the tap, holds the
// devices while chords are to be swallowed and passes on through virtual
// devices what the tap lets through, and types the posted keystrokes.
//
// Threads: openInput, startInputThread, claimChords, postKey and
// sendVerdicts are called on the main thread; keyIsDownNow and flagsNow from
// any thread. Everything else runs on the input thread, which waits for the
// main thread's verdict on a held press no longer than kVerdictWait.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/evdev/frame_pipeline.h"
#include "platform/events.h"
#include "platform/linux_desktop/event_handover.h"

namespace platform::evdev {

// How long a press of a held device waits for the tap's verdict before input
// passes unfiltered and unreported until the main thread catches up.
inline constexpr std::chrono::milliseconds kVerdictWait{100};

// Opens the readable keyboards and pointers; false when there is none.
bool openInput();
void startInputThread(linux_desktop::EventHandover& handover, std::function<void()> wakeMain);
void claimChords(std::vector<SwallowChord> chords);
// Types a key-down or key-up with exactly the flags' modifiers.
void postKey(std::uint16_t key, bool down, FlagWord flags);

struct TapVerdict {
  std::uint64_t ticket = 0;
  Verdict verdict = Verdict::pass;
};
// The tap's verdicts on handed-over events; caughtUp when the tap has seen
// the switched-off event that followed unreported input.
enum class CaughtUp : bool { no, yes };
void sendVerdicts(std::vector<TapVerdict> verdicts, CaughtUp caughtUp);

// Whether a key is down on any device as the events handed over so far say
// (the kernel's own state where it dropped events), and the modifiers held
// on the devices now.
bool keyIsDownNow(std::uint16_t key);
FlagWord flagsNow();

}  // namespace platform::evdev
