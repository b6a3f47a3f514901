// The workspace on the test desktop: the scripted frontmost application.
#include "platform/workspace.h"

#include "platform/testdesktop/call_log.h"
#include "platform/testdesktop/world.h"

namespace platform {

std::optional<RunningApplication> frontmostApplication() {
  testdesktop::logAxCall(Json{{"call", "front"}});
  return testdesktop::worldSnapshot().front;
}

}  // namespace platform
