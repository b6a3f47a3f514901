// An application of the matrix run as a child process in a process group of
// its own (browsers and office suites start helpers of their own), its
// standard output and error in a log file, so that no pipe fills while the
// test does not read.
//
// Threads: one test thread owns an AppProcess.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class AppProcess {
 public:
  // Starts argv[0] with arguments argv; a failure to start fails the test.
  AppProcess(std::vector<std::string> argv, std::string logPath);
  // Ends the process group: SIGTERM, then SIGKILL after a bounded wait.
  ~AppProcess();
  AppProcess(const AppProcess&) = delete;
  AppProcess& operator=(const AppProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool running();
  // The last part of the log, for failure messages.
  std::string logTail() const;

 private:
  pid_t pid_ = -1;
  std::string logPath_;
};
