#include "platform/linux_desktop/input_backend_choice.h"

#include <gtest/gtest.h>

namespace {

using platform::linux_desktop::InputBackend;

struct SessionCase {
  const char* waylandDisplay;
  const char* sessionType;
  bool wayland;
};

TEST(InputBackendChoice, AWaylandSessionTriesTheKernelDevicesFirst) {
  const SessionCase cases[] = {
      {"wayland-0", nullptr, true}, {nullptr, "wayland", true}, {"", "x11", false},
      {nullptr, "x11", false},      {nullptr, nullptr, false},  {"", "tty", false},
  };
  for (const SessionCase& session : cases) {
    EXPECT_EQ(
        platform::linux_desktop::isWaylandSession(session.waylandDisplay, session.sessionType),
        session.wayland)
        << (session.waylandDisplay ? session.waylandDisplay : "unset") << " / "
        << (session.sessionType ? session.sessionType : "unset");
  }
  EXPECT_EQ(platform::linux_desktop::backendOrder(true),
            (std::array<InputBackend, 2>{InputBackend::kernelDevices, InputBackend::x11}));
  EXPECT_EQ(platform::linux_desktop::backendOrder(false),
            (std::array<InputBackend, 2>{InputBackend::x11, InputBackend::kernelDevices}));
}

}  // namespace
