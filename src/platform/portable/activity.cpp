#include "platform/portable/activity.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform::portable {
namespace {

// Work is counted without the mutex, which every queue would otherwise take
// for every item; only the change to none takes it, so that a waiter that has
// just seen work pending cannot miss the notification.
std::atomic<std::int64_t> pendingWork{0};
std::mutex activityMutex;
std::condition_variable activityChanged;
bool inputReaderWaiting = false;

bool inputPending() {
  int available = 0;
  return ioctl(STDIN_FILENO, FIONREAD, &available) == 0 && available > 0;
}

}  // namespace

void workSubmitted() {
  pendingWork.fetch_add(1);
}

void workFinished(std::int64_t count) {
  if (count == 0 || pendingWork.fetch_sub(count) != count) return;
  std::lock_guard lock(activityMutex);
  activityChanged.notify_all();
}

void readerWaiting(bool waiting) {
  std::lock_guard lock(activityMutex);
  inputReaderWaiting = waiting;
  activityChanged.notify_all();
}

void waitForNoActivity() {
  std::unique_lock lock(activityMutex);
  // Input already in the pipe wakes the blocked reader, which then reports
  // itself busy; so waiting on the condition never misses it.
  activityChanged.wait(
      lock, [] { return pendingWork.load() == 0 && inputReaderWaiting && !inputPending(); });
}

}  // namespace platform::portable
