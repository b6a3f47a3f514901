// Preloaded (LD_PRELOAD) into the helper by apps_context_bench: counts the
// D-Bus method calls the process sends on any connection, the accessibility
// bus and the direct connections libatspi opens to applications alike, which
// no monitor on the bus sees, the round trips they take, and the time spent
// waiting for their replies. The counts are three 64-bit integers at the
// start of the file BUS_CALL_COUNTER_FILE names (calls, round trips, then
// nanoseconds), which the benchmark maps too.
//
// Every call leaves through dbus_connection_send or
// dbus_connection_send_with_reply (libdbus's blocking send calls the latter
// through its own exported symbol), so wrapping the two counts each once.
// A round trip is a wait for the bus after calls were sent: the first poll(2)
// with a timeout on the thread that sent them. Calls sent together before
// one wait (a batch) are one round trip; libdbus's own polls without a
// timeout, made while it writes, are not waits. The time waited is the time
// spent in dbus_connection_read_write_dispatch and
// dbus_connection_send_with_reply_and_block, where the helper's batches and
// libatspi's own calls wait for replies.
//
// Threads: any thread of the helper; the counts are updated atomically, and
// whether a thread has calls out is its own.
#include <dbus/dbus.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::size_t kCounts = 3;

// The mapped counts, kept for the life of the process.
class Counter {
 public:
  Counter() {
    const char* path = std::getenv("BUS_CALL_COUNTER_FILE");
    if (path == nullptr) return;
    const int file = ::open(path, O_RDWR | O_CLOEXEC);
    if (file < 0) return;
    void* mapped = ::mmap(nullptr, kCounts * sizeof(std::int64_t), PROT_READ | PROT_WRITE,
                          MAP_SHARED, file, 0);
    ::close(file);
    if (mapped != MAP_FAILED) counts_ = static_cast<std::int64_t*>(mapped);
  }
  Counter(const Counter&) = delete;
  Counter& operator=(const Counter&) = delete;
  ~Counter() {
    if (counts_ != nullptr) ::munmap(counts_, kCounts * sizeof(std::int64_t));
  }

  void note(DBusMessage* message) {
    if (counts_ == nullptr || message == nullptr ||
        dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) {
      return;
    }
    std::atomic_ref<std::int64_t>(counts_[0]).fetch_add(1, std::memory_order_relaxed);
    callsOut = true;
  }

  void waited(std::chrono::steady_clock::duration time) {
    if (counts_ == nullptr) return;
    std::atomic_ref<std::int64_t>(counts_[2])
        .fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(time).count(),
                   std::memory_order_relaxed);
  }

  void waiting(int timeoutMs) {
    if (counts_ == nullptr || timeoutMs == 0 || !callsOut) return;
    callsOut = false;
    std::atomic_ref<std::int64_t>(counts_[1]).fetch_add(1, std::memory_order_relaxed);
  }

 private:
  std::int64_t* counts_ = nullptr;
  static thread_local bool callsOut;
};

thread_local bool Counter::callsOut = false;

Counter& counter() {
  static Counter instance;
  return instance;
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" dbus_bool_t dbus_connection_send(DBusConnection* connection, DBusMessage* message,
                                            dbus_uint32_t* serial) {
  using Send = dbus_bool_t (*)(DBusConnection*, DBusMessage*, dbus_uint32_t*);
  static const Send send = next<Send>("dbus_connection_send");
  counter().note(message);
  return send(connection, message, serial);
}

extern "C" dbus_bool_t dbus_connection_send_with_reply(DBusConnection* connection,
                                                       DBusMessage* message,
                                                       DBusPendingCall** pending, int timeoutMs) {
  using Send = dbus_bool_t (*)(DBusConnection*, DBusMessage*, DBusPendingCall**, int);
  static const Send send = next<Send>("dbus_connection_send_with_reply");
  counter().note(message);
  return send(connection, message, pending, timeoutMs);
}

extern "C" int poll(struct pollfd* fds, nfds_t count, int timeoutMs) {
  using Poll = int (*)(struct pollfd*, nfds_t, int);
  static const Poll wait = next<Poll>("poll");
  counter().waiting(timeoutMs);
  return wait(fds, count, timeoutMs);
}

extern "C" dbus_bool_t dbus_connection_read_write_dispatch(DBusConnection* connection,
                                                           int timeoutMs) {
  using Dispatch = dbus_bool_t (*)(DBusConnection*, int);
  static const Dispatch dispatch = next<Dispatch>("dbus_connection_read_write_dispatch");
  const auto start = std::chrono::steady_clock::now();
  const dbus_bool_t result = dispatch(connection, timeoutMs);
  counter().waited(std::chrono::steady_clock::now() - start);
  return result;
}

extern "C" DBusMessage* dbus_connection_send_with_reply_and_block(DBusConnection* connection,
                                                                  DBusMessage* message,
                                                                  int timeoutMs, DBusError* error) {
  using Call = DBusMessage* (*)(DBusConnection*, DBusMessage*, int, DBusError*);
  static const Call call = next<Call>("dbus_connection_send_with_reply_and_block");
  const auto start = std::chrono::steady_clock::now();
  DBusMessage* reply = call(connection, message, timeoutMs, error);
  counter().waited(std::chrono::steady_clock::now() - start);
  return reply;
}
