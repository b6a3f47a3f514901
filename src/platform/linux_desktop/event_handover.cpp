#include "platform/linux_desktop/event_handover.h"

namespace platform::linux_desktop {

EventHandover::Wake EventHandover::push(const InputEvent& event) {
  std::lock_guard lock(mutex_);
  if (queue_.size() >= capacity_) {
    dropped_ = true;
  } else {
    queue_.push_back(event);
  }
  if (wakePending_) return Wake::no;
  wakePending_ = true;
  return Wake::yes;
}

EventHandover::Wake EventHandover::markDropped() {
  std::lock_guard lock(mutex_);
  dropped_ = true;
  if (wakePending_) return Wake::no;
  wakePending_ = true;
  return Wake::yes;
}

bool EventHandover::holdsKeyUp(std::uint16_t key) {
  std::lock_guard lock(mutex_);
  for (const InputEvent& event : queue_) {
    if (event.type == kEventKeyUp && event.keyCode == key) return true;
  }
  return false;
}

std::vector<InputEvent> EventHandover::take() {
  std::lock_guard lock(mutex_);
  std::vector<InputEvent> events(queue_.begin(), queue_.end());
  queue_.clear();
  if (dropped_) events.push_back({.type = kEventTapDisabledByTimeout});
  dropped_ = false;
  wakePending_ = false;
  return events;
}

}  // namespace platform::linux_desktop
