// The full test desktop: a window manager, the accessibility bus, windows
// that become active, the desktop helper started inside it.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "desktop_state.h"
#include "desktop_window.h"
#include "helper_process.h"
#include "system_calls.h"

namespace {

TEST(Desktop, IsPrivateWithWindowManagerAndAccessibilityBus) {
  DesktopState desktop;
  EXPECT_TRUE(desktop.windowManagerRunning());
  EXPECT_TRUE(desktop.rootHas("AT_SPI_BUS"));
  EXPECT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  ASSERT_NE(runtimeDir, nullptr);
  struct stat status {};
  ASSERT_EQ(::stat(runtimeDir, &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700U);
}

class ActiveWindow : public testing::TestWithParam<Toolkit> {};

TEST_P(ActiveWindow, IsTheReadyWindowWithItsTitleAndProcess) {
  const std::string title = std::string("Active ") + nameOf(GetParam());
  DesktopWindow window(GetParam(), title);
  ASSERT_TRUE(window.ready());
  DesktopState desktop;
  const auto active = desktop.waitForActiveWindowOf(window.pid(), DesktopWindow::kEventTimeout);
  ASSERT_TRUE(active);
  EXPECT_EQ(desktop.titleOf(*active), title);
}

INSTANTIATE_TEST_SUITE_P(Toolkits, ActiveWindow, testing::ValuesIn(kToolkits), toolkitTestName);

// An X server of the test's own, which the test can take away.
class OwnXServer {
 public:
  OwnXServer() {
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(output[1], STDOUT_FILENO);
      const int devNull = ::open("/dev/null", O_WRONLY);
      ::dup2(devNull, STDERR_FILENO);
      ::execlp("Xvfb", "Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(output[1]);
    const blackbox::FileDescriptor reading(output[0]);
    // Xvfb writes its display number, then a line feed, once it accepts
    // clients; it dies if the pipe is gone before the line feed.
    std::string line;
    pollfd ready{reading.get(), POLLIN, 0};
    char chunk[16];
    ssize_t got = 0;
    while (line.find('\n') == std::string::npos && ::poll(&ready, 1, 10'000) == 1 &&
           (got = ::read(reading.get(), chunk, sizeof chunk)) > 0) {
      line.append(chunk, static_cast<std::size_t>(got));
    }
    if (line.find('\n') != std::string::npos) {
      display_ = ":" + std::to_string(std::atoi(line.c_str()));
    }
  }
  ~OwnXServer() { stop(); }
  OwnXServer(const OwnXServer&) = delete;
  OwnXServer& operator=(const OwnXServer&) = delete;

  const std::string& display() const { return display_; }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The end of the session: the helper ends at once with status 1, whatever
// its threads are doing, rather than hanging or crashing on the way out.
TEST(DesktopHelper, EndsWhenTheXServerGoesAway) {
  OwnXServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  const std::string desktopDisplay = std::getenv("DISPLAY");
  ::setenv("DISPLAY", server.display().c_str(), 1);
  HelperProcess helper({.controlled = false, .executable = DESKTOP_HELPER_PATH});
  ::setenv("DISPLAY", desktopDisplay.c_str(), 1);
  ASSERT_EQ(helper.nextLine(), "ready");
  helper.sendLine(R"(swallow [{"mods":262144,"keys":[40]}])");
  helper.sendLine(R"(spell 1 {"words":["word"]})");
  ASSERT_TRUE(helper.nextLine().value_or("").starts_with("spell 1 "));
  server.stop();
  EXPECT_EQ(helper.waitExit(), 1);
  EXPECT_EQ(helper.stderrBytes(), "");
}

TEST(DesktopHelper, StartsInTheDesktop) {
  HelperProcess helper({.controlled = false, .executable = DESKTOP_HELPER_PATH});
  EXPECT_EQ(helper.nextLine(), "ready");
  helper.closeStdin();
  EXPECT_EQ(helper.waitExit(), 0);
}

}  // namespace
