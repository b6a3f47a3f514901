// The accessibility backend in this process, for what only it can show: the
// references it holds, what it answers for a password field, and what it
// asks of one.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "ax/focused_element.h"
#include "ax/screen_context.h"
#include "desktop_window.h"
#include "platform/accessibility.h"
#include "platform/atspi/backend.h"
#include "platform/atspi/bus_calls.h"

namespace {

using namespace std::chrono_literals;
using platform::AxRef;

// Runs after every release queued before it, so the counters are settled.
void settle() {
  platform::atspi::onBackend(1.0, [](platform::atspi::Clock::time_point) { return 0; });
}

// The focused element once the window shows it over AT-SPI, at most 10 s.
AxRef focusedWhen(const std::function<bool(const platform::AxObject*)>& predicate) {
  const auto end = std::chrono::steady_clock::now() + 10s;
  do {
    AxRef focused = focusedElement();
    if (focused && predicate(focused.get())) return focused;
    std::this_thread::sleep_for(50ms);
  } while (std::chrono::steady_clock::now() < end);
  return {};
}

bool isSecure(const platform::AxObject* element) {
  const AxRef subrole = attribute(element, "AXSubrole");
  return subrole && platform::axText(subrole.get()) == u"AXSecureTextField";
}

TEST(AccessibilityBackend, ReleasesEveryReference) {
  DesktopWindow window(Toolkit::gtk3, "References");
  ASSERT_TRUE(window.ready());
  ASSERT_TRUE(window.command({{"command", "set-text"}, {"widget", "entry"}, {"text", "text"}}));
  ASSERT_TRUE(window.command({{"command", "select"}, {"widget", "entry"}, {"caret", 4}}));
  ASSERT_TRUE(focusedWhen([](const platform::AxObject* e) { return caret(e) == 4; }));
  for (int round = 0; round < 20; ++round) {
    EXPECT_TRUE(screenContext().contains("field"));
    const AxRef first = focusedElement();
    const AxRef second = focusedElement();
    EXPECT_TRUE(platform::axEqual(first.get(), second.get()));
    EXPECT_EQ(fieldText(first.get()), u"text");
    EXPECT_EQ(caret(first.get()), 4);
  }
  {
    // The counters see what is held: one element and its AT-SPI reference.
    const AxRef held = focusedElement();
    settle();
    EXPECT_EQ(platform::atspi::liveObjects(), 1);
    EXPECT_EQ(platform::atspi::liveAccessibles(), 1);
  }
  settle();
  EXPECT_EQ(platform::atspi::liveObjects(), 0);
  EXPECT_EQ(platform::atspi::liveAccessibles(), 0);
}

TEST(AccessibilityBackend, ReadsNoTextOfAPasswordField) {
  DesktopWindow window(Toolkit::gtk3, "Password");
  ASSERT_TRUE(window.ready());
  ASSERT_TRUE(
      window.command({{"command", "set-text"}, {"widget", "password"}, {"text", "secret"}}));
  ASSERT_TRUE(window.command({{"command", "focus"}, {"widget", "password"}}));
  const AxRef password = focusedWhen(isSecure);
  ASSERT_TRUE(password);
  for (const char* name : {"AXValue", "AXSelectedTextRange"}) {
    AxRef value;
    EXPECT_EQ(platform::axCopyAttributeValue(password.get(), name, value),
              platform::kAxErrorAttributeUnsupported)
        << name;
    EXPECT_FALSE(value) << name;
  }
}

// The calls one focusedElement sends once the focused field is kept and its
// role known (after a few requests, so that a late focus event has come).
std::int64_t callsOfAKeptField() {
  for (int request = 0; request < 3; ++request) EXPECT_TRUE(focusedElement());
  settle();
  const std::int64_t before = platform::atspi::busCalls();
  EXPECT_TRUE(focusedElement());
  return platform::atspi::busCalls() - before;
}

class KeptField : public testing::TestWithParam<Toolkit> {};

// The check of a kept field carries the four calls that read it (count, text,
// selection, caret) for an entry, and none for a password field.
TEST_P(KeptField, CheckAsksNoTextOfAPasswordField) {
  DesktopWindow window(GetParam(), "Kept");
  ASSERT_TRUE(window.ready());
  ASSERT_TRUE(window.command({{"command", "set-text"}, {"widget", "entry"}, {"text", "user"}}));
  ASSERT_TRUE(
      window.command({{"command", "set-text"}, {"widget", "password"}, {"text", "secret"}}));
  ASSERT_TRUE(window.command({{"command", "focus"}, {"widget", "entry"}}));
  ASSERT_TRUE(focusedWhen([](const platform::AxObject* e) { return fieldText(e) == u"user"; }));
  const std::int64_t entryCalls = callsOfAKeptField();
  ASSERT_TRUE(window.command({{"command", "focus"}, {"widget", "password"}}));
  ASSERT_TRUE(focusedWhen(isSecure));
  const std::int64_t passwordCalls = callsOfAKeptField();
  EXPECT_EQ(entryCalls - passwordCalls, 4) << entryCalls << " " << passwordCalls;
}

INSTANTIATE_TEST_SUITE_P(Toolkits, KeptField, testing::ValuesIn(kToolkits), toolkitTestName);

}  // namespace
