#include "platform/linux_desktop/input_backend_choice.h"

#include <string_view>

namespace platform::linux_desktop {

bool isWaylandSession(const char* waylandDisplay, const char* sessionType) {
  return (waylandDisplay != nullptr && *waylandDisplay != '\0') ||
         (sessionType != nullptr && std::string_view(sessionType) == "wayland");
}

std::array<InputBackend, 2> backendOrder(bool waylandSession) {
  if (waylandSession) return {InputBackend::kernelDevices, InputBackend::x11};
  return {InputBackend::x11, InputBackend::kernelDevices};
}

}  // namespace platform::linux_desktop
