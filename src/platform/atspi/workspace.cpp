// The front application on a Linux desktop: its window from the X server, its
// name from AT-SPI; where the X server shows no front window, both from
// AT-SPI.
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
        std::optional<atspi::ActiveApplication> front = atspi::frontOfDesktop(deadline);
        if (!front) return std::nullopt;
        const atspi::FrontWindow& window = front->window;
        if (!front->application && window.pid) {
          front->application = atspi::applicationOf(*window.pid, deadline);
        }
        std::optional<std::string> name;
        if (front->application) name = atspi::nameOf(front->application.get(), deadline);
        RunningApplication application =
            atspi::describeApplication(window.pid, std::move(name), window.applicationId,
                                       window.instanceName, window.className);
        return Front{std::move(front->window), std::move(application),
                     std::move(front->application)};
      });
  if (!front || !*front) return std::nullopt;
  atspi::rememberFront((*front)->window, std::move((*front)->accessible));
  return std::move((*front)->application);
}

}  // namespace platform
