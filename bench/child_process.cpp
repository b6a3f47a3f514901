#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "spawn_child.h"

namespace {

constexpr int kPollForever = -1;
constexpr auto kExitGrace = std::chrono::seconds(10);

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void waitFor(int fd, short events) {
  pollfd entry{fd, events, 0};
  while (::poll(&entry, 1, kPollForever) < 0 && errno == EINTR) {
  }
}

// Reads once into buffer; false at the end of the stream.
bool readInto(int fd, std::string& buffer) {
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got > 0) {
      buffer.append(chunk, static_cast<std::size_t>(got));
      return true;
    }
    if (got == 0) return false;
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return false;
    waitFor(fd, POLLIN);
  }
}

// Writes what the pipe takes now; false when the reader has gone.
bool writeSome(int fd, std::string_view& bytes) {
  const ssize_t sent = ::write(fd, bytes.data(), bytes.size());
  if (sent >= 0) {
    bytes.remove_prefix(static_cast<std::size_t>(sent));
    return true;
  }
  return errno == EINTR || errno == EAGAIN;
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    if (!writeSome(fd, bytes)) throw std::runtime_error("the child closed its input");
    if (!bytes.empty()) waitFor(fd, POLLOUT);
  }
}

void check(int result, const char* what) {
  if (result != 0) throw std::runtime_error(std::string(what) + ": " + std::strerror(result));
}

}  // namespace

ChildProcess::ChildProcess(const char* path, const ChildOptions& options) {
  // A child that has gone must fail the write, not end the benchmark.
  std::signal(SIGPIPE, SIG_IGN);
  int input[2], output[2], sockets[2] = {-1, -1};
  if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot create pipes");
  }
  if (options.controlled && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
    throw std::runtime_error("cannot create the control socket");
  }

  std::vector<std::string> argv = {path};
  argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
  const Spawned spawned = spawnChild(
      argv,
      [&](posix_spawn_file_actions_t& actions) {
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (options.controlled) posix_spawn_file_actions_adddup2(&actions, sockets[1], 3);
        posix_spawn_file_actions_addclosefrom_np(&actions, options.controlled ? 4 : 3);
      },
      ProcessGroup::parents);
  pid_ = spawned.pid;
  ::close(input[0]);
  ::close(output[1]);
  if (sockets[1] >= 0) ::close(sockets[1]);
  input_ = input[1];
  output_ = output[0];
  control_ = sockets[0];
  check(spawned.error, path);
  ::fcntl(input_, F_SETFL, O_NONBLOCK);

  if (!options.controlled) return;
  for (const platform::Json& request : options.setup) {
    if (!control(request).value("ok", false)) {
      throw std::runtime_error("set-up refused: " + request.dump());
    }
  }
  if (!control({{"op", "start"}}).value("ok", false)) throw std::runtime_error("start refused");
}

ChildProcess::~ChildProcess() {
  closeInput();
  closeFd(control_);
  if (pid_ > 0) {
    const auto deadline = std::chrono::steady_clock::now() + kExitGrace;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      ::usleep(1000);
    }
  }
  closeFd(output_);
}

platform::Json ChildProcess::control(const platform::Json& request) {
  const std::string line = request.dump() + "\n";
  if (::send(control_, line.data(), line.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(line.size())) {
    throw std::runtime_error("control channel closed");
  }
  std::size_t end;
  while ((end = controlBuffered_.find('\n')) == std::string::npos) {
    if (!readInto(control_, controlBuffered_)) throw std::runtime_error("no control reply");
  }
  platform::Json reply = platform::Json::parse(controlBuffered_.substr(0, end));
  controlBuffered_.erase(0, end + 1);
  return reply;
}

void ChildProcess::send(std::string_view bytes) {
  writeAll(input_, bytes);
}

bool ChildProcess::fill() {
  return readInto(output_, buffered_);
}

std::string ChildProcess::readLine() {
  std::size_t end;
  while ((end = buffered_.find('\n')) == std::string::npos) {
    if (!fill()) throw std::runtime_error("the child's output ended");
  }
  std::string line = buffered_.substr(0, end);
  buffered_.erase(0, end + 1);
  return line;
}

void ChildProcess::pump(std::string_view input, std::size_t replies) {
  std::size_t seen = 0;
  std::size_t counted = 0;  // bytes of buffered_ already searched for line feeds
  for (;;) {
    for (std::size_t at; (at = buffered_.find('\n', counted)) != std::string::npos;) {
      counted = at + 1;
      if (++seen == replies) {
        buffered_.erase(0, counted);
        return;
      }
    }
    counted = buffered_.size();
    pollfd entries[2] = {{output_, POLLIN, 0}, {input_, POLLOUT, 0}};
    const nfds_t count = input.empty() ? 1 : 2;
    if (::poll(entries, count, kPollForever) < 0 && errno != EINTR) {
      throw std::runtime_error("poll failed");
    }
    if (count == 2 && (entries[1].revents & (POLLOUT | POLLERR)) != 0 &&
        !writeSome(input_, input)) {
      throw std::runtime_error("the child closed its input");
    }
    if ((entries[0].revents & (POLLIN | POLLHUP)) != 0 && !fill()) {
      throw std::runtime_error("the child's output ended");
    }
  }
}

void ChildProcess::closeInput() {
  closeFd(input_);
}

double ChildProcess::waitForCpuSeconds() {
  closeInput();
  int status = 0;
  rusage usage{};
  while (::wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long residentKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string field;
  while (status >> field) {
    if (field == "VmRSS:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
  }
  return 0;
}
