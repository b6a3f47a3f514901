// Control requests of the clocks and of waiting for the helper to settle.
#include <chrono>
#include <cmath>

#include "platform/portable/time_control.h"
#include "platform/testdesktop/request_fields.h"
#include "platform/testdesktop/request_handlers.h"

namespace platform::testdesktop {
namespace {

// Keeps the step in nanoseconds well inside 64 bits.
constexpr double kLongestStep = 1e9;

std::chrono::nanoseconds step(const Json& request) {
  const double seconds = numberValue(requiredField(request, "seconds"), "seconds");
  if (std::fabs(seconds) > kLongestStep) throw BadRequest("seconds is out of range");
  return std::chrono::nanoseconds(std::llround(seconds * 1e9));
}

void requireVirtualClocks() {
  if (!portable::virtualClocks()) throw BadRequest("only on the virtual clock");
}

}  // namespace

Json handleClock(const Json& request) {
  const std::string mode = stringValue(requiredField(request, "mode"), "mode");
  if (mode == "virtual") {
    portable::useVirtualClocks();
  } else if (mode != "real" || portable::virtualClocks()) {
    throw BadRequest("mode must be \"virtual\", or \"real\" before any \"virtual\"");
  }
  return Json::object();
}

Json handleAdvance(const Json& request) {
  const std::chrono::nanoseconds by = step(request);
  if (by.count() < 0) throw BadRequest("seconds must not be negative");
  requireVirtualClocks();
  portable::advanceTime(by);
  return Json::object();
}

Json handleWall(const Json& request) {
  const std::chrono::nanoseconds by = step(request);
  requireVirtualClocks();
  portable::shiftWallClock(by);
  return Json::object();
}

Json handleIdle(const Json&) {
  portable::waitUntilIdle();
  return Json::object();
}

}  // namespace platform::testdesktop
