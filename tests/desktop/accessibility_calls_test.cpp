// The calls a "context" request makes to the application in front, counted
// by the accessibility backend in this process: the search for the focused
// field asks a toolkit without Collection a level of its tree at a time, not
// an element at a time. Each test records the calls per request, and the
// time of a request against one GetState round trip, for whoever tunes it.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "ax/screen_context.h"
#include "desktop_window.h"
#include "platform/atspi/applications.h"
#include "platform/atspi/backend.h"
#include "platform/atspi/bus_calls.h"

namespace {

using namespace std::chrono_literals;
using platform::atspi::Clock;

constexpr int kRequests = 20;

// Calls of one request: finding the front application and its focused field
// (one Collection query, one cache query, or a few batches per level of the
// window's tree), and reading the field's role, text and selection: 10 in
// these windows once the field is kept. A walk that asks element by element
// makes several times as many.
constexpr double kCallsBound = 30;

double secondsOf(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

class ContextCalls : public testing::TestWithParam<Toolkit> {};

TEST_P(ContextCalls, StayFewPerRequest) {
  DesktopWindow window(GetParam(), "Calls");
  ASSERT_TRUE(window.ready());
  ASSERT_TRUE(window.command({{"command", "set-text"}, {"widget", "entry"}, {"text", "counted"}}));
  const auto end = Clock::now() + 10s;
  while (!screenContext().contains("field") && Clock::now() < end)
    std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(screenContext().contains("field"));

  const std::int64_t before = platform::atspi::busCalls();
  const Clock::time_point started = Clock::now();
  for (int request = 0; request < kRequests; ++request) {
    EXPECT_TRUE(screenContext().contains("field"));
  }
  const double seconds = secondsOf(Clock::now() - started) / kRequests;
  const double calls =
      static_cast<double>(platform::atspi::busCalls() - before) / static_cast<double>(kRequests);

  // One GetState round trip to the same application, the unit of cost.
  const std::optional<double> roundTrip =
      platform::atspi::onBackend(1.0, [pid = window.pid()](Clock::time_point deadline) -> double {
        const platform::atspi::AccessibleRef application =
            platform::atspi::applicationOf(pid, deadline);
        if (!application) return 0;
        const Clock::time_point start = Clock::now();
        for (int call = 0; call < kRequests && platform::atspi::armCalls(deadline); ++call) {
          g_object_unref(atspi_accessible_get_state_set(application.get()));
        }
        return secondsOf(Clock::now() - start) / kRequests;
      });
  RecordProperty("calls_per_context", std::to_string(calls));
  RecordProperty("context_ms", std::to_string(seconds * 1000));
  if (roundTrip) RecordProperty("get_state_ms", std::to_string(*roundTrip * 1000));
  EXPECT_LE(calls, kCallsBound);
}

INSTANTIATE_TEST_SUITE_P(Toolkits, ContextCalls, testing::ValuesIn(kToolkits), toolkitTestName);

}  // namespace
