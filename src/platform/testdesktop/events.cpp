// The platform's event services on the test desktop.
#include "platform/events.h"
#include "platform/key_codes.h"
#include "platform/portable/time_control.h"

#include "platform/testdesktop/control_session.h"
#include "platform/testdesktop/event_delivery.h"
#include "platform/testdesktop/event_record.h"

namespace platform {

void TapPortRelease::operator()(TapPort* port) const {
  testdesktop::removeTap();
  delete port;
}
void EventRelease::operator()(Event* event) const {
  delete event;
}
void EventSourceRelease::operator()(EventSource* source) const {
  delete source;
}

UniqueTapPort eventTapCreate(std::uint64_t mask, TapCallback callback) {
  const testdesktop::SetupEnd setup = testdesktop::beginSetup();
  UniqueTapPort port;
  if (testdesktop::tapAllowed()) {
    testdesktop::installTap(mask, callback);
    port.reset(new TapPort);
  }
  testdesktop::endSetup(setup);
  return port;
}

void eventTapAddToMainRunLoop(TapPort*) {
  testdesktop::attachTap();
}

void eventTapEnable(TapPort*, bool enable) {
  testdesktop::setTapEnabled(enable);
}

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
  return testdesktop::keyIsDown(key);
}

FlagWord currentFlagsState() {
  return testdesktop::flagState();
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
  Event copy = *event;
  copy.origin = testdesktop::Origin::post;
  testdesktop::recordPosted(copy);
  // Posted input enters ahead of the tap: it reaches the callback as soon as
  // the main thread is free again, before queued main-queue work.
  portable::deliverOnMainLoop([copy] { testdesktop::deliverEvent(copy); });
}

void eventTapSetChords(const std::vector<SwallowChord>&) {}

KeyStroke pasteShortcut() {
  // Command+V, as on the desktop it stands for.
  return {.key = keys::kVK_ANSI_V, .flags = 0x100000};
}

}  // namespace platform
