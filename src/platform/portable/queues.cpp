// Work queues on plain threads, and a timer service that follows the
// monotonic clock, real or virtual.
//
// Each serial queue owns one worker thread; the main queue is served by the
// main thread in runMainLoop. Timers live in one heap served by one thread on
// the real clock, or stepped by advanceTime on the virtual one.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/portable/activity.h"
#include "platform/portable/clock_control.h"
#include "platform/portable/time_control.h"
#include "platform/queues.h"

namespace platform {

struct WorkQueue {
  explicit WorkQueue(std::string name) : label(std::move(name)) {}
  std::string label;
  std::mutex mutex;
  std::condition_variable hasWork;
  // The worker takes all waiting items at once and hands back its emptied
  // list, so that a busy queue costs one lock per batch rather than two per
  // item, and no allocation once the lists have grown.
  std::vector<Work> items;
  std::deque<Work> urgent;  // runs before items; used for input arriving on the main loop
  std::atomic<std::size_t> urgentCount{0};
};

struct Timer {
  WorkQueue* queue = nullptr;
  std::int64_t interval = 0;
  Work handler;
  std::atomic<bool> cancelled{false};
  std::atomic<bool> tickPending{false};
};

namespace {

// The most room a worker keeps for its next batch once a burst has passed.
constexpr std::size_t kKeptBatchCapacity = 1024;

// Runs work and lets go of what it holds; the caller counts it finished.
void run(Work& work) {
  work();
  work = nullptr;
}

// Runs the urgent items that have arrived, one at a time.
void runUrgent(WorkQueue* queue) {
  while (queue->urgentCount.load() > 0) {
    Work work;
    {
      std::lock_guard lock(queue->mutex);
      work = std::move(queue->urgent.front());
      queue->urgent.pop_front();
      queue->urgentCount.fetch_sub(1);
    }
    run(work);
    portable::workFinished(1);
  }
}

[[noreturn]] void serve(WorkQueue* queue) {
  std::vector<Work> batch;
  for (;;) {
    {
      std::unique_lock lock(queue->mutex);
      queue->hasWork.wait(lock,
                          [queue] { return !queue->urgent.empty() || !queue->items.empty(); });
      batch.swap(queue->items);
    }
    runUrgent(queue);
    // Urgent items that arrive meanwhile still run right after the item in
    // hand, ahead of the rest of the batch.
    for (Work& work : batch) {
      run(work);
      runUrgent(queue);
    }
    // Counted once for the batch: the count is shared by every thread, and
    // touching it for each item costs more than the item on a busy queue.
    portable::workFinished(static_cast<std::int64_t>(batch.size()));
    batch.clear();
    // A burst may have grown the list far beyond what is usual; let it go.
    if (batch.capacity() > kKeptBatchCapacity) batch = std::vector<Work>();
  }
}

struct TimerEntry {
  std::int64_t deadline = 0;
  std::uint64_t order = 0;  // keeps equal deadlines in scheduling order
  WorkQueue* queue = nullptr;
  std::shared_ptr<Timer> timer;  // repeating timer, or
  Work work;                     // one delayed item
};

struct LaterFirst {
  bool operator()(const TimerEntry& a, const TimerEntry& b) const {
    return a.deadline != b.deadline ? a.deadline > b.deadline : a.order > b.order;
  }
};

std::mutex timerMutex;
std::condition_variable timersChanged;
std::priority_queue<TimerEntry, std::vector<TimerEntry>, LaterFirst> timerHeap;
std::uint64_t timerOrder = 0;
bool timerThreadStarted = false;

void runTick(const std::shared_ptr<Timer>& timer) {
  timer->tickPending.store(false);
  if (!timer->cancelled.load()) timer->handler();
}

// Hands a due entry to its queue; a repeating timer goes back into the heap.
// Called with timerMutex held.
void fire(TimerEntry entry) {
  if (!entry.timer) {
    async(entry.queue, std::move(entry.work));
    return;
  }
  if (entry.timer->cancelled.load()) return;
  if (!entry.timer->tickPending.exchange(true)) {
    async(entry.queue, [timer = entry.timer] { runTick(timer); });
  }
  entry.deadline += entry.timer->interval;
  entry.order = timerOrder++;
  timerHeap.push(std::move(entry));
}

[[noreturn]] void serveTimers() {
  std::unique_lock lock(timerMutex);
  for (;;) {
    if (timerHeap.empty()) {
      timersChanged.wait(lock);
      continue;
    }
    const std::int64_t now = monotonicNow().nanoseconds;
    if (timerHeap.top().deadline > now) {
      timersChanged.wait_for(lock, std::chrono::nanoseconds(timerHeap.top().deadline - now));
      continue;
    }
    TimerEntry entry = timerHeap.top();
    timerHeap.pop();
    fire(std::move(entry));
  }
}

void schedule(TimerEntry entry) {
  std::lock_guard lock(timerMutex);
  entry.order = timerOrder++;
  timerHeap.push(std::move(entry));
  if (!portable::virtualClocks() && !timerThreadStarted) {
    timerThreadStarted = true;
    std::thread(serveTimers).detach();
  }
  timersChanged.notify_all();
}

}  // namespace

WorkQueue* mainQueue() {
  static WorkQueue* const queue = new WorkQueue("main");
  return queue;
}

WorkQueue* createSerialQueue(const char* label) {
  auto* queue = new WorkQueue(label);
  std::thread(serve, queue).detach();
  return queue;
}

void async(WorkQueue* queue, Work work) {
  portable::workSubmitted();
  {
    std::lock_guard lock(queue->mutex);
    queue->items.push_back(std::move(work));
  }
  queue->hasWork.notify_one();
}

void sync(WorkQueue* queue, Work work) {
  std::promise<void> done;
  async(queue, [&] {
    work();
    done.set_value();
  });
  done.get_future().wait();
}

void asyncConcurrent(Work work) {
  std::thread(std::move(work)).detach();
}

void asyncAfter(WorkQueue* queue, std::chrono::nanoseconds delay, Work work) {
  TimerEntry entry;
  entry.deadline = monotonicNow().nanoseconds + std::max<std::int64_t>(0, delay.count());
  entry.queue = queue;
  entry.work = std::move(work);
  schedule(std::move(entry));
}

std::shared_ptr<Timer> startRepeatingTimer(WorkQueue* queue, std::chrono::nanoseconds interval,
                                           Work handler) {
  auto timer = std::make_shared<Timer>();
  timer->queue = queue;
  timer->interval = std::max<std::int64_t>(1, interval.count());
  timer->handler = std::move(handler);
  TimerEntry entry;
  entry.deadline = monotonicNow().nanoseconds + timer->interval;
  entry.queue = queue;
  entry.timer = timer;
  schedule(std::move(entry));
  return timer;
}

void cancelTimer(Timer* timer) {
  timer->cancelled.store(true);
}

void runMainLoop() {
  serve(mainQueue());
}

namespace portable {

void waitUntilIdle() {
  waitForNoActivity();
}

void deliverOnMainLoop(Work work) {
  WorkQueue* queue = mainQueue();
  workSubmitted();
  {
    std::lock_guard lock(queue->mutex);
    queue->urgent.push_back(std::move(work));
    queue->urgentCount.fetch_add(1);
  }
  queue->hasWork.notify_one();
}

void advanceTime(std::chrono::nanoseconds step) {
  waitUntilIdle();
  const std::int64_t target = monotonicNow().nanoseconds + std::max<std::int64_t>(0, step.count());
  for (;;) {
    {
      std::lock_guard lock(timerMutex);
      while (!timerHeap.empty() && timerHeap.top().timer &&
             timerHeap.top().timer->cancelled.load()) {
        timerHeap.pop();
      }
      if (timerHeap.empty() || timerHeap.top().deadline > target) break;
      TimerEntry entry = timerHeap.top();
      timerHeap.pop();
      const std::int64_t toDeadline =
          std::max<std::int64_t>(0, entry.deadline - monotonicNow().nanoseconds);
      moveVirtualClocks(toDeadline, toDeadline);
      fire(std::move(entry));
    }
    waitUntilIdle();
  }
  const std::int64_t rest = std::max<std::int64_t>(0, target - monotonicNow().nanoseconds);
  moveVirtualClocks(rest, rest);
  waitUntilIdle();
}

void shiftWallClock(std::chrono::nanoseconds step) {
  moveVirtualClocks(step.count(), 0);
}

}  // namespace portable
}  // namespace platform
