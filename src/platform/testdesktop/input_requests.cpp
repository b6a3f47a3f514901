// Control requests of the input devices: each hands one event to the tap on
// the main thread and replies once its callback has returned.
#include <functional>
#include <future>
#include <set>

#include "platform/portable/time_control.h"
#include "platform/testdesktop/event_delivery.h"
#include "platform/testdesktop/request_fields.h"
#include "platform/testdesktop/request_handlers.h"

namespace platform::testdesktop {
namespace {

constexpr std::int64_t kMaxKeyCode = 0xFFFF;

FlagWord optionalFlags(const Json& request) {
  return hasField(request, "flags") ? flagWordValue(request["flags"], "flags") : 0;
}

// Input reaches the main run loop ahead of queued main-queue work, as the
// platform's event sources do; the reply waits for the callback.
void onMainLoopAndWait(const std::function<void()>& work) {
  std::promise<void> done;
  portable::deliverOnMainLoop([&] {
    work();
    done.set_value();
  });
  done.get_future().wait();
}

Json deliverFromUser(const Event& event) {
  Delivery delivery;
  onMainLoopAndWait([&] { delivery = deliverEvent(event); });
  return Json{{"passed", delivery.passed}, {"seen", delivery.seen}};
}

bool isTapType(std::int64_t type) {
  return type == kEventKeyDown || type == kEventKeyUp || type == kEventFlagsChanged ||
         type == kEventOtherMouseDown || type == kEventOtherMouseUp;
}

}  // namespace

Json handleTap(const Json& request) {
  setTapAllowed(booleanValue(requiredField(request, "allow"), "allow"));
  return Json::object();
}

Json handleKey(const Json& request) {
  Event event;
  event.type = booleanValue(requiredField(request, "down"), "down") ? kEventKeyDown : kEventKeyUp;
  event.keyCode = integerValue(requiredField(request, "code"), "code", 0, kMaxKeyCode);
  event.flags = optionalFlags(request);
  return deliverFromUser(event);
}

Json handleFlags(const Json& request) {
  Event event;
  event.type = kEventFlagsChanged;
  event.keyCode = integerValue(requiredField(request, "code"), "code", 0, kMaxKeyCode);
  event.flags = optionalFlags(request);
  return deliverFromUser(event);
}

Json handleButton(const Json& request) {
  Event event;
  event.type = booleanValue(requiredField(request, "down"), "down") ? kEventOtherMouseDown
                                                                    : kEventOtherMouseUp;
  event.button = integerValue(requiredField(request, "button"), "button", 0, INT64_MAX);
  event.flags = optionalFlags(request);
  return deliverFromUser(event);
}

Json handleEvent(const Json& request) {
  const std::int64_t type =
      integerValue(requiredField(request, "type"), "type", 0, kEventTapDisabledByTimeout - 1);
  if (isTapType(type)) throw BadRequest("type: use key, flags or button for this type");
  Event event;
  event.type = static_cast<EventType>(type);
  // Other input carries the modifiers held at the time.
  event.flags = flagState();
  return deliverFromUser(event);
}

Json handleDisable(const Json& request) {
  const std::string why = stringValue(requiredField(request, "why"), "why");
  if (why != "timeout" && why != "user") throw BadRequest("why must be \"timeout\" or \"user\"");
  const EventType type =
      why == "timeout" ? kEventTapDisabledByTimeout : kEventTapDisabledByUserInput;
  bool enabled = false;
  onMainLoopAndWait([&] { enabled = disableTap(type); });
  return Json{{"enabled", enabled}};
}

Json handleKeyState(const Json& request) {
  const Json& down = requiredField(request, "down");
  if (!down.is_array()) throw BadRequest("down must be an array of key codes");
  std::set<std::uint16_t> keys;
  for (const Json& code : down) {
    keys.insert(static_cast<std::uint16_t>(integerValue(code, "down", 0, kMaxKeyCode)));
  }
  setKeysDown(keys);
  return Json::object();
}

Json handleModState(const Json& request) {
  setFlagState(flagWordValue(requiredField(request, "flags"), "flags"));
  return Json::object();
}

Json handleDelivered(const Json&) {
  return Json{{"events", takeDelivered()}};
}

Json handlePosted(const Json&) {
  return Json{{"events", takePosted()}};
}

}  // namespace platform::testdesktop
