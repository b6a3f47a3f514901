// The accessibility backend's thread: the one thread that calls libatspi and
// uses this backend's X connection.
//
// Threads: submit, awaitStart and onBackend may be called from any thread. The
// functions marked "backend thread" may be called only from work running on
// it. libatspi dispatches its D-Bus connection inside every synchronous call,
// so event callbacks can run in the middle of a piece of work; they run on
// the backend thread too.
#pragma once

#include <X11/Xlib.h>
#include <atspi/atspi.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform::atspi {

using Clock = std::chrono::steady_clock;

// Hands work to the backend thread, which runs pieces of work one at a time in
// submission order. Starts the thread on first use.
void submit(std::function<void()> work);

// Starts the backend thread, if it has not started yet, without waiting.
void start();

// Waits until the backend thread has connected to the accessibility bus (or
// found none), at most kStartBound. The start is not a query of an
// application, so it does not count against a query's timeout.
inline constexpr std::chrono::seconds kStartBound{1};
void awaitStart();

// What one visit to the backend read answers a request for a related value
// that follows within this time, without another visit: the selection read
// with a text, the window and its title read with the front application, the
// application found for a process. A snapshot's parts then belong to one
// state of the desktop.
inline constexpr std::chrono::milliseconds kReadTogether{100};

// How much longer than its deadline a caller waits for work that is stuck in
// something no timeout bounds (the X server).
inline constexpr std::chrono::milliseconds kDeadlineGrace{100};

// Runs work(deadline) on the backend thread, with deadline seconds from now,
// and returns its result; nothing when the work had not finished by deadline
// plus kDeadlineGrace. Work that would start after its deadline is not run.
// What work captures must stay valid even when the caller has gone: capture
// by value, and own what you capture.
template <typename Work>
auto onBackend(double seconds, Work work) -> std::optional<decltype(work(Clock::now()))> {
  using Result = decltype(work(Clock::now()));
  struct Shared {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::optional<Result> result;
  };
  awaitStart();
  const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                        std::chrono::duration<double>(seconds));
  auto shared = std::make_shared<Shared>();
  submit([shared, deadline, work = std::move(work)]() mutable {
    std::optional<Result> result;
    if (Clock::now() < deadline) result.emplace(work(deadline));
    const std::lock_guard<std::mutex> guard(shared->lock);
    shared->result = std::move(result);
    shared->done = true;
    shared->finished.notify_one();
  });
  std::unique_lock<std::mutex> guard(shared->lock);
  if (!shared->finished.wait_until(guard, deadline + kDeadlineGrace,
                                   [&] { return shared->done; })) {
    return std::nullopt;
  }
  return std::move(shared->result);
}

// Whether libatspi reached an accessibility bus. Backend thread.
bool accessibilityAvailable();
// This backend's own connection to the X display, or null. Used on the backend
// thread; any thread may compare a connection with it.
Display* display();

// The error of one libatspi call, freed with it:
// `CallError error; atspi_x(..., error.out()); if (error) ...`
class CallError {
 public:
  CallError() = default;
  CallError(const CallError&) = delete;
  CallError& operator=(const CallError&) = delete;
  ~CallError() {
    if (error_ != nullptr) g_error_free(error_);
  }
  GError** out() { return &error_; }
  explicit operator bool() const { return error_ != nullptr; }

 private:
  GError* error_ = nullptr;
};

// The timeout of queries to an element that has none of its own, in seconds.
// Any thread.
double globalTimeout();
void setGlobalTimeout(double seconds);

// Lets the libatspi call that follows wait only for what remains until
// deadline, and counts it; false when nothing remains. Backend thread.
bool armCalls(Clock::time_point deadline);

// An AT-SPI reference held by this backend. Counted while it lives; dropped
// on the backend thread whichever thread lets it go.
struct AccessibleRelease {
  void operator()(AtspiAccessible* accessible) const;
};
using AccessibleRef = std::unique_ptr<AtspiAccessible, AccessibleRelease>;
// Takes over a reference that libatspi handed out. Backend thread.
AccessibleRef adopt(AtspiAccessible* accessible);
// A reference of our own to accessible. Backend thread.
AccessibleRef retain(AtspiAccessible* accessible);

// References of this backend that are alive: elements and copied values handed
// to callers, and AT-SPI references held. For tests that look for leaks.
std::int64_t liveObjects();
std::int64_t liveAccessibles();
void countObject(int change);

}  // namespace platform::atspi
