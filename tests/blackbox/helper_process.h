// Runs the real dictation-helper as a child process: its standard input,
// output and error on pipes, and the test desktop's control channel on a
// socket as file descriptor 3 unless the options say otherwise.
//
// Threads: one test thread owns a HelperProcess; nothing reads in the
// background, so output is read only when a test asks for it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"

struct HelperOptions {
  bool controlled = true;  // fd 3 control channel given
  // Set-up requests sent before {"op":"start"}; each must reply ok.
  std::vector<platform::Json> setup{};
  // Written to standard input before {"op":"start"}; keep it within a pipe's buffer.
  std::string input{};
  // The executable to start; empty: the test desktop helper of this build.
  std::string executable{};
  // Standard output handed over in non-blocking mode, in a pipe of this many
  // bytes where the system can size pipes (0: the system's default; macOS
  // always keeps its default of a few pages).
  bool nonBlockingOutput = false;
  int outputPipeSize = 0;
};

class HelperProcess {
 public:
  // Starts the helper and, when controlled, sends the set-up requests and start.
  explicit HelperProcess(HelperOptions options = {});
  // Kills the helper if it still runs and reaps it.
  ~HelperProcess();
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  // One request, one reply; a missing reply fails the test.
  platform::Json control(const platform::Json& request);
  void idle();
  void advance(double seconds);
  // The controller goes away; the helper must not notice.
  void closeControl();

  // Raw bytes to the helper's standard input.
  void send(std::string_view bytes);
  void sendLine(std::string_view line);
  void closeStdin();
  // Bytes written to standard input that the helper has not read.
  std::size_t unreadInput();
  // Closes the read end of the helper's standard output.
  void closeStdout();

  // The next line of standard output without its line feed; empty on timeout
  // or at the end of output.
  std::optional<std::string> nextLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Every complete line already on standard output, without waiting.
  std::vector<std::string> takeLines();
  // Every byte of standard output not yet taken, up to its end; for a helper
  // that has exited.
  std::string remainingOutput();
  // Exit status, or 128 + signal number for a process ended by a signal.
  int waitExit();
  // Whatever reached standard error so far.
  std::string stderrBytes();
  // The helper's process id, for reading what the system knows of it.
  pid_t pid() const { return pid_; }

 private:
  // Reads what standard output holds now, waiting at most timeout; false at
  // the end of output or on timeout.
  bool readOutput(std::chrono::milliseconds timeout);
  std::optional<std::string> popLine();
  void reap(int status);
  void checkSanitizerReports();

  pid_t pid_ = -1;
  int stdin_ = -1;
  // A copy of the helper's end of standard input where only that end tells
  // how much the pipe holds (macOS). While it is open, writes to a helper
  // that has gone fill the pipe instead of failing; closed with stdin_.
  int stdinReadEnd_ = -1;
  int stdout_ = -1;
  int stderr_ = -1;
  int control_ = -1;
  std::string output_;  // standard output read and not yet taken
  std::string errors_;  // standard error read so far
  std::string controlBuffer_;
  std::string tempDir_;
  std::optional<int> exitStatus_;
};
