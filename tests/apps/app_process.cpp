#include "app_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "spawn_child.h"

namespace {

constexpr int kTermMilliseconds = 5000;

// Waits at most milliseconds for pid to end; true once it has.
bool waitEnded(pid_t pid, int milliseconds) {
  const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidFd < 0) return true;
  pollfd entry{pidFd, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&entry, 1, milliseconds);
  } while (ready < 0 && errno == EINTR);
  ::close(pidFd);
  return ready > 0;
}

}  // namespace

AppProcess::AppProcess(std::vector<std::string> argv, std::string logPath)
    : logPath_(std::move(logPath)) {
  const Spawned spawned = spawnChild(
      argv,
      [&](posix_spawn_file_actions_t& actions) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
      },
      ProcessGroup::own);
  pid_ = spawned.pid;
  if (spawned.error != 0) {
    ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned.error);
  }
}

AppProcess::~AppProcess() {
  if (pid_ <= 0) return;
  ::kill(-pid_, SIGTERM);
  if (!waitEnded(pid_, kTermMilliseconds)) ::kill(-pid_, SIGKILL);
  // Whatever of the group outlived its leader goes with it.
  ::kill(-pid_, SIGKILL);
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

bool AppProcess::running() {
  if (pid_ <= 0) return false;
  int status;
  return ::waitpid(pid_, &status, WNOHANG) == 0;
}

std::string AppProcess::logTail() const {
  std::ifstream log(logPath_);
  std::stringstream text;
  text << log.rdbuf();
  const std::string all = text.str();
  constexpr std::size_t kTail = 4000;
  return all.size() > kTail ? all.substr(all.size() - kTail) : all;
}
