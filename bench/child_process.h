// A program under measurement, started as a child on pipes the way the parent
// starts the helper: standard input and output on pipes, standard error to
// /dev/null, and, when controlled, the test desktop's control channel on a
// socket as file descriptor 3.
//
// Threads: one benchmark thread owns a ChildProcess. Reads block; nothing
// reads in the background.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"

struct ChildOptions {
  bool controlled = false;            // control channel on fd 3
  std::vector<platform::Json> setup;  // set-up requests before {"op":"start"}
  std::vector<std::string> arguments;
};

class ChildProcess {
 public:
  // Starts path; when controlled, sends the set-up requests and start. Throws
  // std::runtime_error when the program cannot be started or set up.
  explicit ChildProcess(const char* path, const ChildOptions& options = {});
  // Closes standard input and reaps the child, killing it if it lingers.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // One control request and its reply.
  platform::Json control(const platform::Json& request);

  void send(std::string_view bytes);
  // The next line of standard output, without its line feed; throws at the
  // end of output.
  std::string readLine();
  // Writes input while reading standard output, until replies whole lines
  // have come back; returns when the last one has been read.
  void pump(std::string_view input, std::size_t replies);

  void closeInput();
  // Closes standard input and waits for the child's end; returns the CPU time
  // (user and system, all threads) that it used in its life, in seconds.
  double waitForCpuSeconds();
  pid_t pid() const { return pid_; }

 private:
  bool fill();

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int control_ = -1;
  std::string buffered_;  // standard output read and not yet returned
  std::string controlBuffered_;
};

// The process's resident set size in KiB, from /proc; 0 when unreadable.
long residentKib(pid_t pid);
