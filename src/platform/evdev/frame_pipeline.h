// The frames read from the devices on their way to the virtual devices: held
// in order until the tap's verdicts on their presses arrive, then filtered.
// Pure; owned by the input thread.
//
// Only presses and auto-repeats wait for a verdict. A release goes on exactly
// when its key is down on the virtual device, so that no key the compositor
// saw pressed stays down and no release of a swallowed press gets through.
// A frame whose verdict has not come by its deadline ends the filtering:
// from then on every frame goes on unfiltered until resumeFiltering.
#pragma once

#include <linux/input.h>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "platform/evdev/input_translation.h"

namespace platform::evdev {

// How a frame reached the helper: from a device the compositor reads too,
// from a device the helper holds, or posted by the helper itself.
enum class Route : std::uint8_t { monitored, grabbed, posted };
enum class Verdict : std::uint8_t { pass, swallow };

struct Frame {
  int device = 0;
  Route route = Route::monitored;
  std::vector<input_event> events;     // without the closing report
  std::vector<std::uint64_t> tickets;  // one per event; 0 for none awaited
  std::int64_t deadline = 0;           // monotonic nanoseconds
  FlagWord flags = 0;                  // a posted keystroke's own modifiers
};

// Events for the virtual device that stands for device (its twin, or the
// posting keyboard); the writer closes them with a report.
struct Output {
  int device = 0;
  std::vector<input_event> events;
  FlagWord flags = 0;
};

class FramePipeline {
 public:
  explicit FramePipeline(std::size_t capacity) : capacity_(capacity) {}

  // False when the pipeline is full; the frame is not taken.
  bool push(Frame frame);
  void decide(std::uint64_t ticket, Verdict verdict);
  // The frames whose turn has come, in the order they were pushed.
  std::vector<Output> drain(std::int64_t now);
  // When the frame at the head stops waiting; none when nothing waits.
  std::optional<std::int64_t> nextDeadline() const;

  enum class Filtering : std::uint8_t { verdicts, none };
  Filtering filtering() const { return filtering_; }
  void stopFiltering() { filtering_ = Filtering::none; }
  // Tickets from firstTicket on are awaited again; verdicts on older ones,
  // which come late, are dropped.
  void resumeFiltering(std::uint64_t firstTicket);

  // The keys down on the virtual device of device; the keystrokes' modifier
  // changes write to it as well.
  KeyBits& keysDownOn(int device);
  // The virtual device is gone, and the kernel released its keys with it.
  void forgetDevice(int device);

 private:
  bool waiting(const Frame& frame) const;
  Output filter(const Frame& frame);

  std::size_t capacity_;
  std::deque<Frame> frames_;
  std::map<std::uint64_t, Verdict> verdicts_;
  std::map<int, KeyBits> down_;
  Filtering filtering_ = Filtering::verdicts;
  std::uint64_t firstTicket_ = 0;
};

}  // namespace platform::evdev
