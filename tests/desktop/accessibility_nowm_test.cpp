// The desktop helper on a desktop without a window manager: the front window
// is the top-level window that holds the input focus; without an X display,
// the window that AT-SPI marks active.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ax/screen_context.h"
#include "desktop_window.h"
#include "helper_process.h"
#include "platform/atspi/backend.h"
#include "platform/workspace.h"

namespace {

using platform::Json;
using namespace std::chrono_literals;

TEST(WithoutWindowManager, ContextReadsTheFocusedWindow) {
  DesktopWindow window(Toolkit::gtk3, "No window manager");
  ASSERT_TRUE(window.ready());
  ASSERT_TRUE(window.command({{"command", "set-text"}, {"widget", "entry"}, {"text", "typed"}}));
  ASSERT_TRUE(window.command({{"command", "select"}, {"widget", "entry"}, {"caret", 5}}));
  HelperProcess helper({.controlled = false, .executable = DESKTOP_HELPER_PATH});
  ASSERT_EQ(helper.nextLine(), "ready");
  const Json expected = {{"app", {{"name", "gtk3_window.py"}, {"bundle_id", "Gtk3_window.py"}}},
                         {"window_title", "No window manager"},
                         {"field", {{"before", "typed"}, {"selected", ""}, {"after", ""}}}};
  // The window shows its text over AT-SPI a little after it sets it.
  Json reply;
  const auto end = std::chrono::steady_clock::now() + 10s;
  for (int request = 0; reply != expected && std::chrono::steady_clock::now() < end; ++request) {
    helper.sendLine("context " + std::to_string(request));
    const auto line = helper.nextLine();
    ASSERT_TRUE(line);
    reply = Json::parse(line->substr(line->find('{')));
    if (reply != expected) std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(reply, expected);
}

// Takes DISPLAY out of this process's environment while it lives.
class NoDisplay {
 public:
  NoDisplay() : display_(std::getenv("DISPLAY")) { unsetenv("DISPLAY"); }
  NoDisplay(const NoDisplay&) = delete;
  NoDisplay& operator=(const NoDisplay&) = delete;
  ~NoDisplay() { setenv("DISPLAY", display_.c_str(), 1); }

 private:
  std::string display_;
};

// As in a Wayland session: the accessibility backend, in this process, starts
// without an X display, and AT-SPI alone tells the front application.
TEST(WithoutXDisplay, TheFrontApplicationIsTheOneWithAnActiveWindow) {
  DesktopWindow window(Toolkit::gtk3, "Active over AT-SPI");
  ASSERT_TRUE(window.ready());
  ASSERT_TRUE(window.command({{"command", "set-text"}, {"widget", "entry"}, {"text", "typed"}}));
  ASSERT_TRUE(window.command({{"command", "select"}, {"widget", "entry"}, {"caret", 5}}));
  const NoDisplay noDisplay;
  platform::atspi::start();
  platform::atspi::awaitStart();
  if (platform::atspi::display() != nullptr) {
    GTEST_SKIP() << "the backend started with an X display earlier in this process";
  }
  // No window class without X: the application has its name only.
  const Json expected = {{"app", {{"name", "gtk3_window.py"}}},
                         {"window_title", "Active over AT-SPI"},
                         {"field", {{"before", "typed"}, {"selected", ""}, {"after", ""}}}};
  Json snapshot;
  const auto end = std::chrono::steady_clock::now() + 10s;
  while ((snapshot = screenContext()) != expected && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(snapshot, expected);
  const std::optional<platform::RunningApplication> front = platform::frontmostApplication();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->processIdentifier, window.pid());
}

}  // namespace
