#include "desktop_window.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include <gtest/gtest.h>

#include "spawn_child.h"

#include "desktop_state.h"
#include "fake_user.h"

using platform::Json;

namespace {

std::string scriptOf(Toolkit toolkit) {
  return std::string(DESKTOP_WINDOWS_DIR "/") + nameOf(toolkit) + "_window.py";
}

std::chrono::milliseconds until(std::chrono::steady_clock::time_point deadline) {
  return std::max(std::chrono::milliseconds(0),
                  std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now()));
}

int pollOne(int fd, std::chrono::milliseconds timeout) {
  pollfd entry{fd, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&entry, 1, static_cast<int>(timeout.count()));
  } while (ready < 0 && errno == EINTR);
  return ready;
}

Json eventOf(const std::string& line) {
  Json event = Json::parse(line, nullptr, false);
  if (event.is_discarded() || !event.is_object()) return {{"event", "output"}, {"text", line}};
  return event;
}

std::string describe(const std::vector<Json>& events) {
  std::string text;
  for (const Json& event : events) text += "\n  " + event.dump();
  return text.empty() ? " none" : text;
}

}  // namespace

const char* nameOf(Toolkit toolkit) {
  switch (toolkit) {
    case Toolkit::gtk3:
      return "gtk3";
    case Toolkit::gtk4:
      return "gtk4";
    case Toolkit::qt5:
      return "qt5";
  }
  return "";
}

EventPredicate eventIs(std::string_view name) {
  return [name = std::string(name)](const Json& event) { return event.value("event", "") == name; };
}

EventPredicate textIs(std::string_view widget, std::string_view text) {
  return [widget = std::string(widget), text = std::string(text)](const Json& event) {
    return event.value("event", "") == "text" && event.value("widget", "") == widget &&
           event.value("text", "") == text;
  };
}

std::vector<std::string> zenityEntry(std::string_view title) {
  return {"/usr/bin/zenity", "--entry", "--title=" + std::string(title), "--text=Type here:"};
}

std::vector<std::string> clipboardServing(std::string_view text) {
  return {"/bin/sh", "-c",
          "printf %s \"$1\" | exec xclip -quiet -selection clipboard -loops 0 2>&1", "clipboard",
          std::string(text)};
}

DesktopWindow::DesktopWindow(std::vector<std::string> argv) {
  start(std::move(argv));
}

void DesktopWindow::start(std::vector<std::string> argv) {
  // Writing to a window that has gone must fail with EPIPE, not end the test.
  std::signal(SIGPIPE, SIG_IGN);
  int input[2], output[2];
  if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "cannot create pipes";
    return;
  }
  const Spawned spawned = spawnChild(
      argv,
      [&](posix_spawn_file_actions_t& actions) {
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
      },
      ProcessGroup::parents);
  pid_ = spawned.pid;
  ::close(input[0]);
  ::close(output[1]);
  stdin_ = input[1];
  stdout_ = output[0];
  if (spawned.error != 0) {
    ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned.error);
  }
}

DesktopWindow::DesktopWindow(Toolkit toolkit, std::string_view title) {
  FakeUser().parkPointer();
  start({"/usr/bin/python3", scriptOf(toolkit), std::string(title)});
  if (!waitFor(eventIs("ready"), kStartTimeout)) {
    ADD_FAILURE() << scriptOf(toolkit) << " did not get ready; its events:" << describe(events_);
  }
}

DesktopWindow::~DesktopWindow() {
  if (pid_ > 0 && !exitStatus_) {
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (stdin_ >= 0) ::close(stdin_);
  if (stdout_ >= 0) ::close(stdout_);
}

bool DesktopWindow::readOutput(std::chrono::milliseconds timeout) {
  if (stdout_ < 0 || pollOne(stdout_, timeout) <= 0) return false;
  char chunk[65536];
  ssize_t got;
  do {
    got = ::read(stdout_, chunk, sizeof chunk);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return false;
  pending_.append(chunk, static_cast<std::size_t>(got));
  std::size_t end;
  while ((end = pending_.find('\n')) != std::string::npos) {
    events_.push_back(eventOf(pending_.substr(0, end)));
    pending_.erase(0, end + 1);
    if (events_.back().value("event", "") == "ready") ready_ = true;
  }
  return true;
}

std::optional<Json> DesktopWindow::waitFor(const EventPredicate& predicate,
                                           std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    while (looked_ < events_.size()) {
      const Json& event = events_[looked_++];
      if (predicate(event)) return event;
    }
    if (!readOutput(until(deadline))) return std::nullopt;
  }
}

bool DesktopWindow::command(Json command) {
  const std::string name = command.value("command", "");
  std::string line = command.dump() + "\n";
  std::string_view left = line;
  while (!left.empty() && stdin_ >= 0) {
    const ssize_t sent = ::write(stdin_, left.data(), left.size());
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0) return false;
    left.remove_prefix(static_cast<std::size_t>(sent));
  }
  return waitFor([&name](const Json& event) {
           return event.value("event", "") == "done" && event.value("command", "") == name;
         })
      .has_value();
}

std::optional<int> DesktopWindow::waitExit(std::chrono::milliseconds timeout) {
  if (exitStatus_ || pid_ <= 0) return exitStatus_;
  const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidFd < 0) return std::nullopt;
  const bool ended = pollOne(pidFd, timeout) > 0;
  ::close(pidFd);
  if (!ended) return std::nullopt;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  exitStatus_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  return exitStatus_;
}

bool pointIntoMiddle(DesktopWindow& window, FakeUser& user) {
  DesktopState desktop;
  const auto active = desktop.waitForActiveWindowOf(window.pid(), DesktopWindow::kStartTimeout);
  const auto middle = active ? desktop.middleOf(*active) : std::nullopt;
  if (!middle) return false;
  user.moveTo(middle->first, middle->second);
  return window.waitFor(eventIs("pointer")).has_value();
}
