// The backend thread: a GLib main context of its own, libatspi attached to
// it, and a queue of work that other threads fill.
//
// Threads: the queue is guarded by its lock; everything else here is touched
// only on the backend thread, apart from the live counters (atomic).
#include "platform/atspi/backend.h"

#include <atomic>
#include <deque>
#include <thread>

#include "platform/atspi/bus_calls.h"
#include "platform/atspi/focus_search.h"
#include "platform/atspi/paste_listener.h"

namespace platform::atspi {

namespace {

std::atomic<std::int64_t> objectCount{0};
std::atomic<std::int64_t> accessibleCount{0};

// The backend thread is never joined and may still run while the process
// exits, so what it touches is never destroyed.
struct WorkQueue {
  std::mutex lock;
  std::deque<std::function<void()>> work;  // guarded by lock
};

WorkQueue& workQueue() {
  static WorkQueue& queue = *new WorkQueue;
  return queue;
}

std::atomic<double> globalSeconds{0.25};

// The bus answers at once unless it hangs; the start stays within kStartBound.
constexpr int kEnableTimeoutMs = 250;

std::mutex startLock;
std::condition_variable startSignal;
bool started = false;  // guarded by startLock

bool atspiUp = false;
std::atomic<Display*> xDisplay{nullptr};  // also read by the X error handler
std::atomic<std::thread::id> backendThread;

gboolean runQueued(GSource* source, GSourceFunc, gpointer) {
  g_source_set_ready_time(source, -1);
  std::deque<std::function<void()>> batch;
  {
    WorkQueue& queue = workQueue();
    const std::lock_guard<std::mutex> guard(queue.lock);
    batch.swap(queue.work);
  }
  for (std::function<void()>& work : batch) work();
  return G_SOURCE_CONTINUE;
}

GSourceFuncs queueFuncs = {nullptr, nullptr, runQueued, nullptr, nullptr, nullptr};

// The source that runs the queue; made ready by submit from any thread.
GSource* startBackend() {
  GMainContext* context = g_main_context_new();
  GSource* source = g_source_new(&queueFuncs, sizeof(GSource));
  g_source_attach(source, context);
  std::thread([context] {
    backendThread.store(std::this_thread::get_id());
    g_main_context_push_thread_default(context);
    xDisplay.store(XOpenDisplay(nullptr));
    // Before libatspi connects: applications that start from now on see an
    // assistive technology and expose their elements (Qt, Chromium, Firefox).
    enableAccessibility(kEnableTimeoutMs);
    // Non-zero: no accessibility bus. No other libatspi call may follow.
    atspiUp = atspi_init() == 0;
    if (atspiUp) {
      atspi_set_main_context(context);
      listenForPastes();
      listenForFocus();
    }
    {
      const std::lock_guard<std::mutex> guard(startLock);
      started = true;
    }
    startSignal.notify_all();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    g_main_loop_run(loop);
  }).detach();
  return source;
}

GSource* queueSource() {
  static GSource* const source = startBackend();
  return source;
}

}  // namespace

void submit(std::function<void()> work) {
  GSource* source = queueSource();
  {
    WorkQueue& queue = workQueue();
    const std::lock_guard<std::mutex> guard(queue.lock);
    queue.work.push_back(std::move(work));
  }
  g_source_set_ready_time(source, 0);
}

void start() {
  queueSource();
}

void awaitStart() {
  queueSource();
  std::unique_lock<std::mutex> guard(startLock);
  startSignal.wait_for(guard, kStartBound, [] { return started; });
}

bool accessibilityAvailable() {
  return atspiUp;
}

Display* display() {
  return xDisplay.load();
}

double globalTimeout() {
  return globalSeconds.load();
}

void setGlobalTimeout(double seconds) {
  globalSeconds.store(seconds);
}

bool armCalls(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) return false;
  countBusCalls(1);
  // Both the time for an application libatspi has just met and the time for
  // any other one: otherwise a new application may keep a call for 15 s.
  atspi_set_timeout(static_cast<gint>(left), static_cast<gint>(left));
  return true;
}

void AccessibleRelease::operator()(AtspiAccessible* accessible) const {
  if (accessible == nullptr) return;
  accessibleCount.fetch_sub(1);
  if (std::this_thread::get_id() == backendThread.load()) {
    g_object_unref(accessible);
  } else {
    submit([accessible] { g_object_unref(accessible); });
  }
}

AccessibleRef adopt(AtspiAccessible* accessible) {
  if (accessible != nullptr) accessibleCount.fetch_add(1);
  return AccessibleRef(accessible);
}

AccessibleRef retain(AtspiAccessible* accessible) {
  if (accessible == nullptr) return {};
  return adopt(static_cast<AtspiAccessible*>(g_object_ref(accessible)));
}

std::int64_t liveObjects() {
  return objectCount.load();
}

std::int64_t liveAccessibles() {
  return accessibleCount.load();
}

void countObject(int change) {
  objectCount.fetch_add(change);
}

}  // namespace platform::atspi
