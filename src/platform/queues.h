// Work queues: the main queue (run by the main thread's loop), serial queues,
// the shared concurrent queue, delayed work and repeating timers.
//
// Threads: every function may be called from any thread. Items of one queue
// run one at a time in submission order.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace platform {

struct WorkQueue;
struct Timer;

using Work = std::function<void()>;

WorkQueue* mainQueue();
// A new serial queue; it lives as long as the process.
WorkQueue* createSerialQueue(const char* label);

void async(WorkQueue* queue, Work work);
// Runs work on queue and returns once it has run.
void sync(WorkQueue* queue, Work work);
// Runs work on one worker of the shared concurrent queue.
void asyncConcurrent(Work work);
// Runs work on queue once delay has passed on the monotonic clock.
void asyncAfter(WorkQueue* queue, std::chrono::nanoseconds delay, Work work);

// A repeating timer whose handler runs on queue, first after interval and
// then every interval, with zero leeway. Ticks never pile up: a tick that falls
// due while the previous one waits to run is merged with it.
std::shared_ptr<Timer> startRepeatingTimer(WorkQueue* queue, std::chrono::nanoseconds interval,
                                           Work handler);
// No tick runs after this returns, when called on the timer's own queue (also
// from within the handler, whose current run goes on to its end).
void cancelTimer(Timer* timer);

// Serves the main queue and the tap on the calling (main) thread; never
// returns.
[[noreturn]] void runMainLoop();

}  // namespace platform
