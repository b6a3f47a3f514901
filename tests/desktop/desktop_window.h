// An application under test, run as a child process in the desktop's
// environment: one of the project's test windows (windows/*.py), or a
// program nobody here wrote. What it prints on standard output is read as
// events, one a line; a line that is not a JSON object becomes
// {"event":"output","text":LINE}. Commands go to its standard input.
//
// Threads: one test thread owns a DesktopWindow; nothing reads in the
// background, so events are read only while a test waits for one.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/json.h"

enum class Toolkit { gtk3, gtk4, qt5 };
// Every toolkit with a test window, for tests run once per toolkit.
inline constexpr Toolkit kToolkits[] = {Toolkit::gtk3, Toolkit::gtk4, Toolkit::qt5};
const char* nameOf(Toolkit toolkit);
// Names the instances of a test run once per toolkit.
inline std::string toolkitTestName(const testing::TestParamInfo<Toolkit>& info) {
  return nameOf(info.param);
}

using EventPredicate = std::function<bool(const platform::Json&)>;

// Predicates for DesktopWindow::waitFor.
EventPredicate eventIs(std::string_view name);
// A widget ("entry", "password" or "text") holds exactly text.
EventPredicate textIs(std::string_view widget, std::string_view text);

class FakeUser;

// xclip owning the CLIPBOARD with text and serving it until the desktop
// ends; it says "output" once it waits for requests.
std::vector<std::string> clipboardServing(std::string_view text);

// zenity's entry dialog titled title: a GTK 3 program nobody here wrote,
// exposed over AT-SPI. It prints the entry's text when the user presses Return,
// then exits with 0.
std::vector<std::string> zenityEntry(std::string_view title);

class DesktopWindow {
 public:
  // Long enough for a window to start on a loaded machine.
  static constexpr std::chrono::milliseconds kStartTimeout{30'000};
  static constexpr std::chrono::milliseconds kEventTimeout{10'000};

  // Starts the program argv[0] with arguments argv; waits for nothing.
  explicit DesktopWindow(std::vector<std::string> argv);
  // Starts a test window of toolkit titled title and waits until it is shown
  // and focused (its "ready" event); a window that never is fails the test.
  // The pointer is parked away from where the window opens first.
  DesktopWindow(Toolkit toolkit, std::string_view title);
  // Kills the process if it still runs and reaps it.
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Whether it has said {"event":"ready"}.
  bool ready() const { return ready_; }

  // Waits at most timeout for the next event that satisfies predicate and
  // returns it; the events before it are passed over. Each event is looked
  // at once, so a later wait never returns an event an earlier one passed.
  std::optional<platform::Json> waitFor(const EventPredicate& predicate,
                                        std::chrono::milliseconds timeout = kEventTimeout);
  // Sends a command and waits until the window says it is done; false if it
  // does not within kEventTimeout.
  bool command(platform::Json command);
  // Every event read so far, for failure messages.
  const std::vector<platform::Json>& events() const { return events_; }

  // Exit status, or 128 + signal number; none if it runs on after timeout.
  std::optional<int> waitExit(std::chrono::milliseconds timeout = kEventTimeout);
  pid_t pid() const { return pid_; }

 private:
  void start(std::vector<std::string> argv);
  // Reads what standard output holds, waiting at most timeout; false at its
  // end or on timeout.
  bool readOutput(std::chrono::milliseconds timeout);

  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  std::string pending_;                 // output read that is not yet a whole line
  std::vector<platform::Json> events_;  // every event read
  std::size_t looked_ = 0;              // events_ a wait has already looked at
  bool ready_ = false;
  std::optional<int> exitStatus_;
};

// Moves the pointer into the middle of window, a test window whose pointer
// is parked, and waits until the window has seen it enter; false if it does
// not. A toolkit sends a click to the widget it last saw the pointer enter,
// so a test that clicks makes sure that is the widget under the pointer.
bool pointIntoMiddle(DesktopWindow& window, FakeUser& user);
