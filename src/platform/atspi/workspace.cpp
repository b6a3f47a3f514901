// The front application on a Linux desktop: its window from the X server, its
// name from AT-SPI; without an X display (a Wayland session) both from AT-SPI.
//
// Threads: callers on any thread; the work runs on the backend thread,
// bounded by the global messaging timeout.
#include "platform/workspace.h"

#include "platform/atspi/applications.h"
#include "platform/atspi/backend.h"
#include "platform/atspi/front_application.h"
#include "platform/atspi/front_window.h"

namespace platform {

std::optional<RunningApplication> frontmostApplication() {
  struct Front {
    atspi::FrontWindow window;
    RunningApplication application;
    atspi::AccessibleRef accessible;
  };
  std::optional<std::optional<Front>> front = atspi::onBackend(
      atspi::globalTimeout(), [](atspi::Clock::time_point deadline) -> std::optional<Front> {
        std::optional<atspi::FrontWindow> window;
        atspi::AccessibleRef accessible;
        if (atspi::display() != nullptr) {
          window = atspi::frontWindow();
          if (window && window->pid && atspi::accessibilityAvailable()) {
            accessible = atspi::applicationOf(*window->pid, deadline);
          }
        } else if (std::optional<atspi::ActiveApplication> active =
                       atspi::activeApplication(deadline)) {
          window = std::move(active->window);
          accessible = std::move(active->application);
        }
        if (!window) return std::nullopt;
        std::optional<std::string> name;
        if (accessible) name = atspi::nameOf(accessible.get(), deadline);
        RunningApplication application =
            atspi::describeApplication(window->pid, std::move(name), window->applicationId,
                                       window->instanceName, window->className);
        return Front{std::move(*window), std::move(application), std::move(accessible)};
      });
  if (!front || !*front) return std::nullopt;
  atspi::rememberFront((*front)->window, std::move((*front)->accessible));
  return std::move((*front)->application);
}

}  // namespace platform
