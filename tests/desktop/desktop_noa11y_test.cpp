// A test desktop without the session and accessibility buses: nothing
// announces an accessibility bus, and the test windows work all the same.
#include <cstdlib>

#include <gtest/gtest.h>

#include "desktop_state.h"
#include "desktop_window.h"
#include "fake_user.h"

namespace {

TEST(DesktopWithoutAccessibility, AnnouncesNoBus) {
  DesktopState desktop;
  EXPECT_FALSE(desktop.rootHas("AT_SPI_BUS"));
  EXPECT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
  EXPECT_TRUE(desktop.windowManagerRunning());
}

class WindowWithoutAccessibility : public testing::TestWithParam<Toolkit> {};

TEST_P(WindowWithoutAccessibility, TakesTyping) {
  DesktopWindow window(GetParam(), "No accessibility");
  ASSERT_TRUE(window.ready());
  FakeUser user;
  user.type("abc");
  EXPECT_TRUE(window.waitFor(textIs("entry", "abc"))) << platform::Json(window.events()).dump();
}

INSTANTIATE_TEST_SUITE_P(Toolkits, WindowWithoutAccessibility, testing::ValuesIn(kToolkits),
                         toolkitTestName);

}  // namespace
