#include "display_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

pid_t spawn(const std::vector<std::string>& argv, const std::string& log) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  return pid;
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
