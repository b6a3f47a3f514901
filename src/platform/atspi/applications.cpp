// The desktop's children are the applications. Their process ids come from
// the bus, which answers for an application that hangs. Process ids and
// names are kept per bus name, which is never given to another connection:
// an application that hangs later still has its name.
//
// Threads: the backend thread only; so are the maps below.
#include "platform/atspi/applications.h"

#include "platform/atspi/focus_search.h"

#include <map>
#include <string>

namespace platform::atspi {

namespace {

// Never destroyed: the backend thread may still run while the process exits.
std::map<std::string, pid_t>& pidsByBusName = *new std::map<std::string, pid_t>;
std::map<std::string, std::string>& namesByBusName = *new std::map<std::string, std::string>;

const char* busNameOf(AtspiAccessible* application) {
  const AtspiApplication* app = ATSPI_OBJECT(application)->app;
  return app != nullptr ? app->bus_name : nullptr;
}

std::optional<pid_t> processOf(AtspiAccessible* application) {
  const char* busName = busNameOf(application);
  if (busName == nullptr) return std::nullopt;
  const auto known = pidsByBusName.find(busName);
  if (known != pidsByBusName.end()) return known->second;
  CallError error;
  const guint pid = atspi_accessible_get_process_id(application, error.out());
  if (error) return std::nullopt;
  pidsByBusName.emplace(busName, static_cast<pid_t>(pid));
  return static_cast<pid_t>(pid);
}

}  // namespace

AccessibleRef applicationOf(pid_t pid, Clock::time_point deadline) {
  if (!accessibilityAvailable() || !armCalls(deadline)) return {};
  const AccessibleRef desktop = adopt(atspi_get_desktop(0));
  if (!desktop) return {};
  // All of them in one call: the pids of those met before are known.
  for (AccessibleRef& child : childrenOf(desktop.get(), deadline)) {
    if (!armCalls(deadline)) return {};
    if (processOf(child.get()) == pid) return std::move(child);
  }
  return {};
}

std::optional<ActiveApplication> activeApplication(Clock::time_point deadline) {
  if (!accessibilityAvailable() || !armCalls(deadline)) return std::nullopt;
  const AccessibleRef desktop = adopt(atspi_get_desktop(0));
  if (!desktop) return std::nullopt;
  for (AccessibleRef& application : childrenOf(desktop.get(), deadline)) {
    for (const AccessibleRef& window : childrenOf(application.get(), deadline)) {
      if (!armCalls(deadline) || !hasState(window.get(), ATSPI_STATE_ACTIVE)) continue;
      ActiveApplication active;
      active.window.pid = processOf(application.get());
      CallError error;
      gchar* raw = atspi_accessible_get_name(window.get(), error.out());
      const std::unique_ptr<gchar, decltype(&g_free)> title(raw, g_free);
      if (!error && raw != nullptr) active.window.title = raw;
      active.application = std::move(application);
      return active;
    }
  }
  return std::nullopt;
}

std::optional<ActiveApplication> frontOfDesktop(Clock::time_point deadline) {
  if (std::optional<FrontWindow> window = frontWindow()) {
    return ActiveApplication{std::move(*window), {}};
  }
  return activeApplication(deadline);
}

std::optional<std::string> nameOf(AtspiAccessible* application, Clock::time_point deadline) {
  const char* busName = busNameOf(application);
  if (busName == nullptr) return std::nullopt;
  const auto known = namesByBusName.find(busName);
  if (known != namesByBusName.end()) return known->second;
  if (!armCalls(deadline)) return std::nullopt;
  CallError error;
  gchar* raw = atspi_accessible_get_name(application, error.out());
  const std::unique_ptr<gchar, decltype(&g_free)> name(raw, g_free);
  if (error || raw == nullptr) return std::nullopt;
  return namesByBusName.emplace(busName, raw).first->second;
}

}  // namespace platform::atspi

// gcc says AddressSanitizer by a macro, clang 14 only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define SUPPRESSES_LIBATSPI_LEAK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SUPPRESSES_LIBATSPI_LEAK 1
#endif
#endif
#ifdef SUPPRESSES_LIBATSPI_LEAK
// libatspi 2.46 loses a copy of a name that an application sends while a
// property call waits for its reply (a 15-byte g_strdup under
// _atspi_dbus_get_property, inside libatspi). Every string this backend gets
// from a property call is freed by its owner, so the suppression hides no leak
// of ours. GLib has no frame pointers: only the slow unwinder sees the frames
// the suppression names. The sanitizer's own thread start-up allocates
// through pthread_getattr_np and frees it at once; a check at exit that
// falls in between reports it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:_atspi_dbus_get_property\nleak:pthread_getattr_np\n";
}
extern "C" const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0";
}
#endif
