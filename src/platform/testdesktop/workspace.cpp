// The workspace on the test desktop: the scripted frontmost application.
#include "platform/workspace.h"

#include "platform/testdesktop/call_log.h"
#include "platform/testdesktop/world.h"

namespace platform {

std::optional<RunningApplication> frontmostApplication() {
  testdesktop::logFrontCall();
  std::optional<RunningApplication> front;
  testdesktop::readWorld([&](const testdesktop::World& world) { front = world.front; });
  return front;
}

}  // namespace platform
