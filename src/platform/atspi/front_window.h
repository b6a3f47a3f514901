// The window in front, from the X server: the window manager's active window
// (EWMH), or without a window manager the top-level window that holds the
// input focus.
//
// Threads: frontWindow on the backend thread only (it uses the backend's X
// connection); rememberFront, frontSeenWithin and takeFrontApplication on any
// thread.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/atspi/backend.h"

namespace platform::atspi {

struct FrontWindow {
  Window window = 0;
  std::optional<pid_t> pid;                  // _NET_WM_PID
  std::optional<std::string> instanceName;   // WM_CLASS, first part
  std::optional<std::string> className;      // WM_CLASS, second part
  std::optional<std::string> applicationId;  // _GTK_APPLICATION_ID
  std::optional<std::string> title;          // _NET_WM_NAME, else WM_NAME; UTF-8
};

std::optional<FrontWindow> frontWindow();

// The front window as the last look at the workspace found it, for the
// window queries of the same snapshot that follow that look: they need no
// second visit to the X server. Any thread; guarded by a lock of its own.
// The application's accessible found with it, if any, is handed on once: to
// the application element of the same process that the snapshot creates next,
// so that its focused element needs no second search of the desktop.
void rememberFront(const FrontWindow& front, AccessibleRef application);
std::optional<FrontWindow> frontSeenWithin(std::chrono::steady_clock::duration age);
// The application remembered with the front window, if it belongs to pid and
// was found within kReadTogether; null otherwise.
AccessibleRef takeFrontApplication(pid_t pid);

}  // namespace platform::atspi
