#include "platform/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

// Present only in builds with LeakSanitizer; the exit below skips the
// check it would otherwise run at exit.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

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
  if (__lsan_do_leak_check != nullptr) __lsan_do_leak_check();
  ::_exit(status);
}

}  // namespace platform
