#include "platform/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace platform {

void prepareProcess() {
  // Libraries must not reach the parent's standard error either.
  const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (devNull >= 0) {
    ::dup2(devNull, STDERR_FILENO);
    if (devNull != STDERR_FILENO) ::close(devNull);
  }
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void exitProcess(int status) {
  ::_exit(status);
}

}  // namespace platform
