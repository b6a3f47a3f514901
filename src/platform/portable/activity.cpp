#include "platform/portable/activity.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform::portable {
namespace {

std::mutex activityMutex;
std::condition_variable activityChanged;
std::int64_t pendingWork = 0;
bool inputReaderWaiting = false;

bool inputPending() {
  int available = 0;
  return ioctl(STDIN_FILENO, FIONREAD, &available) == 0 && available > 0;
}

}  // namespace

void workSubmitted() {
  std::lock_guard lock(activityMutex);
  ++pendingWork;
}

void workFinished() {
  std::lock_guard lock(activityMutex);
  if (--pendingWork == 0) activityChanged.notify_all();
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
  activityChanged.wait(lock,
                       [] { return pendingWork == 0 && inputReaderWaiting && !inputPending(); });
}

}  // namespace platform::portable
