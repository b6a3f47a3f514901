#include "platform/evdev/frame_pipeline.h"

namespace platform::evdev {

bool FramePipeline::push(Frame frame) {
  if (frames_.size() >= capacity_) return false;
  frames_.push_back(std::move(frame));
  return true;
}

void FramePipeline::decide(std::uint64_t ticket, Verdict verdict) {
  if (ticket >= firstTicket_) verdicts_[ticket] = verdict;
}

void FramePipeline::resumeFiltering(std::uint64_t firstTicket) {
  filtering_ = Filtering::verdicts;
  firstTicket_ = firstTicket;
  verdicts_.clear();
}

bool FramePipeline::waiting(const Frame& frame) const {
  if (filtering_ == Filtering::none) return false;
  for (const std::uint64_t ticket : frame.tickets) {
    if (ticket != 0 && !verdicts_.contains(ticket)) return true;
  }
  return false;
}

std::vector<Output> FramePipeline::drain(std::int64_t now) {
  std::vector<Output> outputs;
  while (!frames_.empty()) {
    const Frame& head = frames_.front();
    if (waiting(head)) {
      if (now < head.deadline) break;
      stopFiltering();
    }
    Output output = filter(head);
    for (const std::uint64_t ticket : head.tickets) verdicts_.erase(ticket);
    frames_.pop_front();
    if (!output.events.empty()) outputs.push_back(std::move(output));
  }
  return outputs;
}

std::optional<std::int64_t> FramePipeline::nextDeadline() const {
  if (frames_.empty() || !waiting(frames_.front())) return std::nullopt;
  return frames_.front().deadline;
}

KeyBits& FramePipeline::keysDownOn(int device) {
  return down_[device];
}

void FramePipeline::forgetDevice(int device) {
  down_.erase(device);
}

Output FramePipeline::filter(const Frame& frame) {
  Output output{.device = frame.device, .events = {}, .flags = frame.flags};
  KeyBits& down = down_[frame.device];
  bool substantial = false;
  for (std::size_t index = 0; index < frame.events.size(); ++index) {
    const input_event& event = frame.events[index];
    if (event.type != EV_KEY || event.code >= KEY_CNT) {
      if (frame.route == Route::monitored) continue;
      output.events.push_back(event);
      substantial = substantial || (event.type != EV_SYN && event.type != EV_MSC);
      continue;
    }
    const std::uint64_t ticket = index < frame.tickets.size() ? frame.tickets[index] : 0;
    const auto verdict = verdicts_.find(ticket);
    const bool swallowed = filtering_ == Filtering::verdicts && ticket != 0 &&
                           verdict != verdicts_.end() && verdict->second == Verdict::swallow;
    bool passes = false;
    if (event.value == 0) {
      // The compositor saw the press, from this device's virtual twin, while
      // the helper held the device.
      passes = down.test(event.code);
      down.reset(event.code);
    } else if (frame.route != Route::monitored && !swallowed) {
      passes = event.value == 1 || down.test(event.code);
      if (event.value == 1) down.set(event.code);
    }
    if (!passes) continue;
    output.events.push_back(event);
    substantial = true;
  }
  if (!substantial) output.events.clear();
  return output;
}

}  // namespace platform::evdev
