// Which input backend the desktop helper uses. Pure; any thread.
//
// In a Wayland session X11 sees only XWayland's windows, so the kernel's
// devices come first there; elsewhere X11 comes first, since it needs no
// permission and claims only the chords' keys instead of whole devices.
#pragma once

#include <array>
#include <cstdint>

namespace platform::linux_desktop {

enum class InputBackend : std::uint8_t { kernelDevices, x11 };

// From WAYLAND_DISPLAY and XDG_SESSION_TYPE; null for an unset variable.
bool isWaylandSession(const char* waylandDisplay, const char* sessionType);
// The backends to try, in order; the first that can monitor input is used.
std::array<InputBackend, 2> backendOrder(bool waylandSession);

}  // namespace platform::linux_desktop
