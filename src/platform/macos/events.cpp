// Quartz event services: the event tap on the main run loop, the key and
// modifier state of the session, and keystrokes posted where hardware input
// enters.
//
// Threads: the main thread only. The tap is created, attached and enabled
// there, and its callback runs from the main thread's run loop; keystrokes
// are posted, the key state read and the keyboard layout looked up from the
// tap's callback or main-queue work. Before it creates the tap,
// eventTapCreate makes the AppKit objects that the worker queues use later,
// so that they come into being on the main thread. The interface's opaque
// types are the platform's own objects: an Event is a CGEvent, an
// EventSource a CGEventSource and a TapPort the tap's CFMachPort; each
// created one is released once by its unique pointer.
#include "platform/events.h"

#include <ApplicationServices/ApplicationServices.h>
#include <Carbon/Carbon.h>

#include "platform/key_codes.h"
#include "platform/macos/app_kit_start.h"
#include "platform/macos/cf_release.h"
#include "platform/macos/keyboard_layout.h"
#include "platform/macos/paste_key.h"

namespace platform {
namespace {

// The interface numbers events and fields as the platform does.
static_assert(kEventKeyDown == kCGEventKeyDown);
static_assert(kEventKeyUp == kCGEventKeyUp);
static_assert(kEventFlagsChanged == kCGEventFlagsChanged);
static_assert(kEventOtherMouseDown == kCGEventOtherMouseDown);
static_assert(kEventOtherMouseUp == kCGEventOtherMouseUp);
static_assert(kEventTapDisabledByTimeout == kCGEventTapDisabledByTimeout);
static_assert(kEventTapDisabledByUserInput == kCGEventTapDisabledByUserInput);
static_assert(static_cast<CGEventField>(EventField::mouseButtonNumber) ==
              kCGMouseEventButtonNumber);
static_assert(static_cast<CGEventField>(EventField::keyboardKeycode) == kCGKeyboardEventKeycode);
// The core's key codes are the virtual keyboard's.
static_assert(keys::kVK_ANSI_V == kVK_ANSI_V);
static_assert(keys::kVK_Return == kVK_Return);
static_assert(keys::kVK_ANSI_KeypadEnter == kVK_ANSI_KeypadEnter);

// Set before the tap exists and read by its callback, both on the main thread.
TapCallback tapCallback = nullptr;

Event* toEvent(CGEventRef event) {
  return reinterpret_cast<Event*>(event);
}
CGEventRef toCGEvent(const Event* event) {
  return reinterpret_cast<CGEventRef>(const_cast<Event*>(event));
}
CFMachPortRef toPort(TapPort* port) {
  return reinterpret_cast<CFMachPortRef>(port);
}
CGEventSourceRef toSource(EventSource* source) {
  return reinterpret_cast<CGEventSourceRef>(source);
}

// The event belongs to the tap (CGEventTapCallBack): returned, it goes on as
// it is; null withholds it.
CGEventRef onTapEvent(CGEventTapProxy, CGEventType type, CGEventRef event, void*) {
  return toCGEvent(tapCallback(type, toEvent(event)));
}

}  // namespace

void TapPortRelease::operator()(TapPort* port) const {
  CFRelease(toPort(port));
}
void EventRelease::operator()(Event* event) const {
  CFRelease(toCGEvent(event));
}
void EventSourceRelease::operator()(EventSource* source) const {
  CFRelease(toSource(source));
}

UniqueTapPort eventTapCreate(std::uint64_t mask, TapCallback callback) {
  // Before the tap: from its creation on, the user's input waits for the
  // callback, which runs only once the main run loop does, so nothing that
  // may take time comes between.
  macos::startAppKitObjects();
  tapCallback = callback;
  // Null while the application responsible for this process lacks the
  // Accessibility permission, which a tap that can withhold events needs
  // (listening alone would need only Input Monitoring). The tap itself is the
  // test: no preflight call, whose answer could differ, and no prompt.
  return UniqueTapPort(reinterpret_cast<TapPort*>(
      CGEventTapCreate(kCGSessionEventTap, kCGHeadInsertEventTap, kCGEventTapOptionDefault, mask,
                       onTapEvent, nullptr)));
}

void eventTapAddToMainRunLoop(TapPort* port) {
  CFRunLoopRef loop = CFRunLoopGetCurrent();
  // The run loop keeps the source once it is added.
  const macos::UniqueCF<CFRunLoopSourceRef> source(
      CFMachPortCreateRunLoopSource(kCFAllocatorDefault, toPort(port), 0));
  if (source) CFRunLoopAddSource(loop, source.get(), kCFRunLoopCommonModes);
}

void eventTapEnable(TapPort* port, bool enable) {
  CGEventTapEnable(toPort(port), enable);
}

FlagWord eventGetFlags(const Event* event) {
  return CGEventGetFlags(toCGEvent(event));
}

std::int64_t eventGetIntegerField(const Event* event, EventField field) {
  return CGEventGetIntegerValueField(toCGEvent(event), static_cast<CGEventField>(field));
}

bool keyStateIsDown(std::uint16_t key) {
  return CGEventSourceKeyState(kCGEventSourceStateCombinedSessionState, key);
}

FlagWord currentFlagsState() {
  return CGEventSourceFlagsState(kCGEventSourceStateCombinedSessionState);
}

UniqueEventSource eventSourceCreate() {
  return UniqueEventSource(
      reinterpret_cast<EventSource*>(CGEventSourceCreate(kCGEventSourceStateCombinedSessionState)));
}

UniqueEvent keyboardEventCreate(EventSource* source, std::uint16_t key, bool keyDown) {
  return UniqueEvent(toEvent(CGEventCreateKeyboardEvent(toSource(source), key, keyDown)));
}

void eventSetFlags(Event* event, FlagWord flags) {
  CGEventSetFlags(toCGEvent(event), static_cast<CGEventFlags>(flags));
}

void eventPost(Event* event) {
  CGEventPost(kCGHIDEventTap, toCGEvent(event));
}

// The tap decides on every event as it comes; nothing is claimed in advance.
void eventTapSetChords(const std::vector<SwallowChord>&) {}

// Command with the key that types "v" in the current layout, so that a
// Dvorak or AZERTY user's application sees Command+V too.
KeyStroke pasteShortcut() {
  return {.key = macos::pasteKey(macos::commandLayout()), .flags = kCGEventFlagMaskCommand};
}

}  // namespace platform
