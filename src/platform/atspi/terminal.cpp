// The front window's class from the X server first (no call to the
// application), then the focused element's role over AT-SPI.
//
// Threads: callers on any thread; the work on the backend thread.
#include "platform/atspi/terminal.h"

#include "platform/atspi/applications.h"
#include "platform/atspi/backend.h"
#include "platform/atspi/focus_search.h"
#include "platform/atspi/front_window.h"

namespace platform::atspi {

namespace {

// A paste waits for this answer; a terminal found later gets Control+V.
constexpr double kSeconds = 0.1;

}  // namespace

bool frontIsTerminal() {
  const std::optional<bool> terminal = onBackend(kSeconds, [](Clock::time_point deadline) {
    const std::optional<FrontWindow> front = frontWindow();
    if (front && ((front->instanceName && isTerminalClass(*front->instanceName)) ||
                  (front->className && isTerminalClass(*front->className)))) {
      return true;
    }
    if (!front || !front->pid || !accessibilityAvailable()) return false;
    const AccessibleRef application = applicationOf(*front->pid, deadline);
    if (!application) return false;
    const Focused focused = focusedIn(application.get(), deadline);
    if (!focused.element) return false;
    if (focused.role) return *focused.role == ATSPI_ROLE_TERMINAL;
    if (!armCalls(deadline)) return false;
    CallError error;
    const AtspiRole role = atspi_accessible_get_role(focused.element.get(), error.out());
    return !error && role == ATSPI_ROLE_TERMINAL;
  });
  return terminal.value_or(false);
}

}  // namespace platform::atspi
