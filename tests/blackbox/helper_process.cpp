#include "helper_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include <gtest/gtest.h>

#include "system_calls.h"

extern char** environ;

namespace {

// Generous: a sanitizer build handles a 100 MB line slowly.
constexpr auto kReplyTimeout = std::chrono::seconds(60);
constexpr auto kExitTimeout = std::chrono::seconds(30);
constexpr int kFirstChildFd = 10;  // above the descriptors the child is given

// Writes to a helper that has gone must fail with EPIPE, not end the test.
void ignoreBrokenPipes() {
  static const bool ignored = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)ignored;
}

// Moves fd above the standard descriptors and 3, so that placing the child's
// descriptors never overwrites another of them.
int moveHigh(int fd) {
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kFirstChildFd);
  ::close(fd);
  return moved;
}

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

int pollOne(int fd, std::chrono::milliseconds timeout) {
  pollfd entry{fd, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&entry, 1, static_cast<int>(timeout.count()));
  } while (ready < 0 && errno == EINTR);
  return ready;
}

// Reads once from fd into buffer; false at the end or on error.
bool readOnce(int fd, std::string& buffer) {
  char chunk[4096];
  ssize_t got;
  do {
    got = ::read(fd, chunk, sizeof chunk);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return false;
  buffer.append(chunk, static_cast<std::size_t>(got));
  return true;
}

// A pipe takes write(); the control socket takes a send without SIGPIPE.
enum class Channel { pipe, socket };

void writeAll(int fd, std::string_view bytes, Channel channel) {
  while (!bytes.empty()) {
    const ssize_t sent = channel == Channel::socket
                             ? blackbox::sendWithoutSignal(fd, bytes.data(), bytes.size())
                             : ::write(fd, bytes.data(), bytes.size());
    if (sent < 0) {
      if (errno == EINTR) continue;
      return;  // the helper is gone; what it did not get is the test's to judge
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// The environment passed on, with the sanitizers' reports sent to files in
// reportDir, since the helper's standard error goes nowhere.
std::vector<std::string> childEnvironment(const std::string& reportDir) {
  const std::string logPath = "log_path=" + reportDir + "/san";
  std::vector<std::string> entries;
  std::vector<std::string> missing = {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    for (auto name = missing.begin(); name != missing.end(); ++name) {
      if (text.rfind(*name + "=", 0) == 0) {
        text += (text.size() > name->size() + 1 ? ":" : "") + logPath;
        missing.erase(name);
        break;
      }
    }
    entries.push_back(std::move(text));
  }
  for (const std::string& name : missing) entries.push_back(name + "=" + logPath);
  return entries;
}

}  // namespace

HelperProcess::HelperProcess(HelperOptions options) {
  ignoreBrokenPipes();
  std::string dirTemplate = (std::filesystem::temp_directory_path() / "helper-XXXXXX").string();
  if (::mkdtemp(dirTemplate.data()) == nullptr) {
    ADD_FAILURE() << "cannot create a temporary directory";
    return;
  }
  tempDir_ = dirTemplate;

  int input[2], output[2], errors[2], sockets[2];
  if (!blackbox::makePipe(input) || !blackbox::makePipe(output) || !blackbox::makePipe(errors) ||
      !blackbox::makeSocketPair(sockets)) {
    ADD_FAILURE() << "cannot create pipes";
    return;
  }
  if (options.outputPipeSize > 0 && !blackbox::sizePipe(output[1], options.outputPipeSize)) {
    ADD_FAILURE() << "cannot size the output pipe";
  }
  if (!blackbox::kPipeCountsAtWriteEnd)
    stdinReadEnd_ = ::fcntl(input[0], F_DUPFD_CLOEXEC, kFirstChildFd);
  if (options.nonBlockingOutput && ::fcntl(output[1], F_SETFL, O_NONBLOCK) != 0) {
    ADD_FAILURE() << "cannot make the output non-blocking";
  }
  const int childIn = moveHigh(input[0]);
  const int childOut = moveHigh(output[1]);
  const int childErr = moveHigh(errors[1]);
  const int childControl = moveHigh(sockets[1]);

  const std::vector<std::string> environment = childEnvironment(tempDir_);
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  const std::string executable = options.executable.empty() ? HELPER_PATH : options.executable;
  char* argv[] = {const_cast<char*>(executable.c_str()), nullptr};
  const blackbox::DescriptorCloser inherited(4);

  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(childIn, STDIN_FILENO);
    ::dup2(childOut, STDOUT_FILENO);
    ::dup2(childErr, STDERR_FILENO);
    if (options.controlled) {
      ::dup2(childControl, 3);
    } else {
      ::close(3);
    }
    inherited.closeAll();
    std::signal(SIGPIPE, SIG_DFL);
    ::execve(argv[0], argv, envp.data());
    ::_exit(127);
  }
  ::close(childIn);
  ::close(childOut);
  ::close(childErr);
  ::close(childControl);
  stdin_ = input[1];
  stdout_ = output[0];
  stderr_ = errors[0];
  control_ = sockets[0];
  if (pid_ < 0) {
    ADD_FAILURE() << "cannot start " << executable;
    return;
  }

  send(options.input);
  if (!options.controlled) {
    closeFd(control_);
    return;
  }
  for (const platform::Json& request : options.setup) {
    const platform::Json reply = control(request);
    EXPECT_EQ(reply.value("ok", false), true) << request.dump() << " -> " << reply.dump();
  }
  const platform::Json reply = control({{"op", "start"}});
  EXPECT_EQ(reply.value("ok", false), true) << "start -> " << reply.dump();
}

HelperProcess::~HelperProcess() {
  if (pid_ > 0 && !exitStatus_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reap(status);
  }
  closeFd(stdin_);
  closeFd(stdinReadEnd_);
  closeFd(stdout_);
  closeFd(stderr_);
  closeFd(control_);
  if (!tempDir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(tempDir_, ignored);
  }
}

platform::Json HelperProcess::control(const platform::Json& request) {
  const platform::Json noReply{{"ok", false}, {"error", "no reply"}};
  if (control_ < 0) {
    ADD_FAILURE() << "no control channel for " << request.dump();
    return noReply;
  }
  writeAll(control_, request.dump() + "\n", Channel::socket);
  const auto deadline = std::chrono::steady_clock::now() + kReplyTimeout;
  for (;;) {
    const std::size_t end = controlBuffer_.find('\n');
    if (end != std::string::npos) {
      const std::string line = controlBuffer_.substr(0, end);
      controlBuffer_.erase(0, end + 1);
      auto reply = platform::Json::parse(line, nullptr, false);
      if (reply.is_discarded()) ADD_FAILURE() << "reply is not JSON: " << line;
      return reply;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || pollOne(control_, left) <= 0 || !readOnce(control_, controlBuffer_)) {
      ADD_FAILURE() << "no reply to " << request.dump();
      return noReply;
    }
  }
}

void HelperProcess::idle() {
  const platform::Json reply = control({{"op", "idle"}});
  EXPECT_EQ(reply.value("ok", false), true) << "idle -> " << reply.dump();
}

void HelperProcess::advance(double seconds) {
  const platform::Json reply = control({{"op", "advance"}, {"seconds", seconds}});
  EXPECT_EQ(reply.value("ok", false), true) << "advance -> " << reply.dump();
}

void HelperProcess::closeControl() {
  closeFd(control_);
}

void HelperProcess::send(std::string_view bytes) {
  if (stdin_ < 0) {
    if (!bytes.empty()) ADD_FAILURE() << "standard input is closed";
    return;
  }
  writeAll(stdin_, bytes, Channel::pipe);
}

void HelperProcess::sendLine(std::string_view line) {
  send(std::string(line) + "\n");
}

void HelperProcess::closeStdin() {
  closeFd(stdin_);
  closeFd(stdinReadEnd_);
}

std::size_t HelperProcess::unreadInput() {
  if (stdin_ < 0) return 0;
  return blackbox::pipeBytesHeld(blackbox::kPipeCountsAtWriteEnd ? stdin_ : stdinReadEnd_);
}

void HelperProcess::closeStdout() {
  closeFd(stdout_);
}

bool HelperProcess::readOutput(std::chrono::milliseconds timeout) {
  return stdout_ >= 0 && pollOne(stdout_, timeout) > 0 && readOnce(stdout_, output_);
}

std::optional<std::string> HelperProcess::popLine() {
  const std::size_t end = output_.find('\n');
  if (end == std::string::npos) return std::nullopt;
  std::string line = output_.substr(0, end);
  output_.erase(0, end + 1);
  return line;
}

std::optional<std::string> HelperProcess::nextLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (auto line = popLine()) return line;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !readOutput(left)) return std::nullopt;
  }
}

std::vector<std::string> HelperProcess::takeLines() {
  while (readOutput(std::chrono::milliseconds(0))) {
  }
  std::vector<std::string> lines;
  while (auto line = popLine()) lines.push_back(std::move(*line));
  return lines;
}

std::string HelperProcess::remainingOutput() {
  while (readOutput(kExitTimeout)) {
  }
  return std::exchange(output_, std::string());
}

int HelperProcess::waitExit() {
  if (exitStatus_) return *exitStatus_;
  if (pid_ <= 0) return -1;
  if (blackbox::waitForExit(pid_, kExitTimeout) == blackbox::ExitWait::timedOut) {
    ADD_FAILURE() << "the helper did not exit";
    ::kill(pid_, SIGKILL);
  }
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reap(status);
  return *exitStatus_;
}

void HelperProcess::reap(int status) {
  exitStatus_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  checkSanitizerReports();
}

void HelperProcess::checkSanitizerReports() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(tempDir_, error)) {
    if (entry.path().filename().string().rfind("san", 0) != 0) continue;
    std::ifstream file(entry.path());
    std::stringstream report;
    report << file.rdbuf();
    ADD_FAILURE() << "sanitizer report from the helper:\n" << report.str();
  }
}

std::string HelperProcess::stderrBytes() {
  while (stderr_ >= 0 && pollOne(stderr_, std::chrono::milliseconds(0)) > 0 &&
         readOnce(stderr_, errors_)) {
  }
  return errors_;
}
