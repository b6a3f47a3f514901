// The hand-over of input events from the input thread to the main thread.
//
// Threads: push from the input thread, take from the main thread; a mutex
// guards the queue. The queue is bounded: while the main thread cannot keep
// up (it waits for a parent that does not read), further events are dropped,
// as a tap that the system switches off lets input pass unseen, and the main
// thread then learns that the tap was off.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/events.h"

namespace platform::linux_desktop {

struct InputEvent {
  EventType type = 0;
  std::uint16_t keyCode = 0;
  std::int64_t button = 0;
  FlagWord flags = 0;
  // Non-zero when the input thread waits for the tap's verdict on this event.
  std::uint64_t ticket = 0;
};

class EventHandover {
 public:
  explicit EventHandover(std::size_t capacity) : capacity_(capacity) {}

  enum class Wake : bool { no, yes };
  // Queues the event, or drops it when the queue is full. Says whether the
  // main thread must be woken to take it: only the first event after a take.
  Wake push(const InputEvent& event);
  // Counts events as dropped without queuing any: the reader let them pass
  // unseen. Says whether the main thread must be woken.
  Wake markDropped();
  // Every queued event, followed by a tap-off event when any was dropped
  // since the last take.
  std::vector<InputEvent> take();
  // Whether a key-up of key waits in the queue.
  bool holdsKeyUp(std::uint16_t key);

 private:
  std::mutex mutex_;
  std::deque<InputEvent> queue_;
  std::size_t capacity_;
  bool dropped_ = false;
  bool wakePending_ = false;
};

}  // namespace platform::linux_desktop
