#include "watch/watch_state.h"

#include "watch/watch.h"

std::mutex watchLock;
std::optional<Watch> watch;
std::shared_ptr<platform::Timer> watchTimer;
std::int64_t watchGeneration = 0;

void locked(const std::function<void()>& operation) {
  std::lock_guard lock(watchLock);
  operation();
}
