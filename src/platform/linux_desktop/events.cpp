// The platform's event services on a Linux desktop: one of two backends, the
// kernel's input devices or X11, chosen at start (input_backend_choice.h).
// Both hand their input to the main thread through the same hand-over; the
// accessibility backend's paste-then-enter wait is wired to their keystrokes
// here, so that neither side knows the other.
//
// Threads: everything here runs on the main thread; the hand-over is filled
// by the backend's input thread.
#include <algorithm>
#include <cstdlib>
#include <span>

#include "platform/atspi/paste_landing.h"
#include "platform/atspi/terminal.h"
#include "platform/evdev/input_thread.h"
#include "platform/events.h"
#include "platform/linux_desktop/event_handover.h"
#include "platform/linux_desktop/input_backend_choice.h"
#include "platform/portable/time_control.h"
#include "platform/x11/backend.h"
#include "platform/x11/input_thread.h"

namespace platform {

struct TapPort {};
struct Event : linux_desktop::InputEvent {};
struct EventSource {};

namespace {

using linux_desktop::InputBackend;

// Events the main thread has not taken yet; beyond this many the tap counts
// as switched off until the main thread catches up.
constexpr std::size_t kHandoverCapacity = 4096;
constexpr std::uint16_t kReturnKey = 36;
// Control+V, and Control+Shift+V for terminals.
constexpr std::uint16_t kPasteKey = 9;
constexpr FlagWord kPasteFlags = 0x40000;
constexpr FlagWord kTerminalPasteFlags = 0x40000 | 0x20000;

InputBackend backend = InputBackend::x11;
linux_desktop::EventHandover handover(kHandoverCapacity);
TapCallback tapCallback = nullptr;
std::uint64_t tapMask = 0;
// The taken events the tap has not seen yet.
std::span<const linux_desktop::InputEvent> undelivered;

bool opens(InputBackend candidate) {
  return candidate == InputBackend::kernelDevices ? evdev::openInput() : x11::openInput();
}

bool switchedOff(const linux_desktop::InputEvent& event) {
  return event.type >= kEventTapDisabledByTimeout;
}

void deliverQueued() {
  const std::vector<linux_desktop::InputEvent> taken = handover.take();
  const bool kernelDevices = backend == InputBackend::kernelDevices;
  // The input thread may filter and report again as soon as the tap is to
  // hear of the unreported input: what it hands over now comes after that.
  if (kernelDevices && !taken.empty() && switchedOff(taken.back())) {
    evdev::sendVerdicts({}, evdev::CaughtUp::yes);
  }
  std::vector<evdev::TapVerdict> verdicts;
  for (std::size_t index = 0; index < taken.size(); ++index) {
    const linux_desktop::InputEvent& queued = taken[index];
    undelivered = std::span(taken).subspan(index + 1);
    const bool wanted =
        switchedOff(queued) || (queued.type < 64 && (tapMask >> queued.type & 1u) != 0);
    Event event{queued};
    const bool passed = !wanted || tapCallback(event.type, &event) != nullptr;
    if (queued.ticket != 0) {
      verdicts.push_back({.ticket = queued.ticket,
                          .verdict = passed ? evdev::Verdict::pass : evdev::Verdict::swallow});
    }
  }
  undelivered = {};
  if (kernelDevices) evdev::sendVerdicts(std::move(verdicts), evdev::CaughtUp::no);
}

}  // namespace

void TapPortRelease::operator()(TapPort* port) const {
  delete port;
}
void EventRelease::operator()(Event* event) const {
  delete event;
}
void EventSourceRelease::operator()(EventSource* source) const {
  delete source;
}

UniqueTapPort eventTapCreate(std::uint64_t mask, TapCallback callback) {
  const bool wayland = linux_desktop::isWaylandSession(std::getenv("WAYLAND_DISPLAY"),
                                                       std::getenv("XDG_SESSION_TYPE"));
  for (const InputBackend candidate : linux_desktop::backendOrder(wayland)) {
    if (!opens(candidate)) continue;
    backend = candidate;
    tapCallback = callback;
    tapMask = mask;
    return UniqueTapPort(new TapPort);
  }
  return {};
}

void eventTapAddToMainRunLoop(TapPort*) {
  auto wakeMain = [] { portable::deliverOnMainLoop(deliverQueued); };
  if (backend == InputBackend::kernelDevices) {
    evdev::startInputThread(handover, wakeMain);
  } else {
    x11::startInput(handover, wakeMain);
  }
}

// Nothing switches this tap off but the input thread, which tells the main
// thread through the hand-over and clears the state itself once the main
// thread has caught up.
void eventTapEnable(TapPort*, bool) {}

FlagWord eventGetFlags(const Event* event) {
  return event->flags;
}

std::int64_t eventGetIntegerField(const Event* event, EventField field) {
  switch (field) {
    case EventField::keyboardKeycode:
      return event->keyCode;
    case EventField::mouseButtonNumber:
      return event->button;
  }
  return 0;
}

bool keyStateIsDown(std::uint16_t key) {
  // The input thread hands a release over before it counts the key as up, so
  // the read state is asked first: a key found up then has its release
  // waiting in the hand-over or in the batch being delivered, or already
  // delivered. Asked the other way round, a release handed over between the
  // two looks like a key let go of unseen.
  const bool downInRead =
      backend == InputBackend::x11 ? x11::keyIsDownNow(key) : evdev::keyIsDownNow(key);
  if (downInRead) return true;
  // The input thread runs ahead of the tap: a key released since the event
  // now being delivered is still down for it while its release waits.
  return std::any_of(undelivered.begin(), undelivered.end(),
                     [key](const linux_desktop::InputEvent& event) {
                       return event.type == kEventKeyUp && event.keyCode == key;
                     }) ||
         handover.holdsKeyUp(key);
}

FlagWord currentFlagsState() {
  return backend == InputBackend::kernelDevices ? evdev::flagsNow() : x11::flagsNow();
}

UniqueEventSource eventSourceCreate() {
  return UniqueEventSource(new EventSource);
}

UniqueEvent keyboardEventCreate(EventSource*, std::uint16_t key, bool keyDown) {
  auto* event = new Event;
  event->type = keyDown ? kEventKeyDown : kEventKeyUp;
  event->keyCode = key;
  return UniqueEvent(event);
}

void eventSetFlags(Event* event, FlagWord flags) {
  event->flags = flags;
}

void eventPost(Event* event) {
  const bool down = event->type == kEventKeyDown;
  if (down) {
    // The application asks for a paste's text after the key, so a Return
    // posted right behind it would overtake the text.
    if (event->keyCode == kPasteKey &&
        (event->flags == kPasteFlags || event->flags == kTerminalPasteFlags)) {
      pasteLandingExpect();
    }
    if (event->keyCode == kReturnKey) pasteLandingAwait();
  }
  if (backend == InputBackend::kernelDevices) {
    evdev::postKey(event->keyCode, down, event->flags);
  } else {
    x11::postKey(event->keyCode, down, event->flags);
  }
}

void eventTapSetChords(const std::vector<SwallowChord>& chords) {
  if (backend == InputBackend::kernelDevices) {
    evdev::claimChords(chords);
  } else {
    x11::claimChords(chords);
  }
}

KeyStroke pasteShortcut() {
  // Terminals hand Control+V to their program as a control character.
  if (atspi::frontIsTerminal()) return {.key = kPasteKey, .flags = kTerminalPasteFlags};
  return {.key = kPasteKey, .flags = kPasteFlags};
}

}  // namespace platform
