// Applications on the accessibility bus, found by process id.
//
// Threads: the backend thread only.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/atspi/backend.h"
#include "platform/atspi/front_window.h"

namespace platform::atspi {

// The accessible application of process pid, or none. Each call to libatspi
// waits no longer than deadline.
AccessibleRef applicationOf(pid_t pid, Clock::time_point deadline);
// The front window where no X server tells it (a Wayland session): the window
// that AT-SPI marks active, titled with its name, without an X id or class;
// and its application.
struct ActiveApplication {
  FrontWindow window;
  AccessibleRef application;
};
std::optional<ActiveApplication> activeApplication(Clock::time_point deadline);
// The front window from the X server, without its application; where the X
// server shows none (no X display, or a Wayland session's X server, which
// knows only XWayland's windows), the active one from AT-SPI, with it.
std::optional<ActiveApplication> frontOfDesktop(Clock::time_point deadline);
// The name the application gives itself, asked once per application.
std::optional<std::string> nameOf(AtspiAccessible* application, Clock::time_point deadline);

}  // namespace platform::atspi
