#include "display_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "spawn_child.h"

pid_t spawn(const std::vector<std::string>& argv, const std::string& log) {
  const Spawned child = spawnChild(
      argv,
      [&log](posix_spawn_file_actions_t& actions) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
      },
      ProcessGroup::parents);
  EXPECT_GT(child.pid, 0) << "cannot start " << argv[0] << ": " << std::strerror(child.error);
  return child.pid;
}

void stopProcesses(const std::vector<pid_t>& pids) {
  for (const pid_t pid : pids) {
    if (pid <= 0) continue;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
}

bool within(std::chrono::milliseconds timeout, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::string describe(const std::vector<platform::Json>& events, std::size_t from) {
  std::string text;
  for (std::size_t at = from; at < events.size(); ++at) text += events[at].dump() + "\n";
  return text;
}

std::vector<std::string> linesThrough(HelperProcess& helper, std::string_view last) {
  std::vector<std::string> lines;
  while (auto line = helper.nextLine(std::chrono::seconds(20))) {
    lines.push_back(*line);
    if (*line == last) return lines;
  }
  ADD_FAILURE() << "no \"" << last << "\" after " << testing::PrintToString(lines);
  return lines;
}
