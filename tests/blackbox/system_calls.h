// The calls of the black-box harness whose best form differs between Linux
// and macOS: descriptors closed on exec from their creation, sends that never
// raise SIGPIPE, sizing a pipe, counting what a pipe holds, closing what a
// child inherited, and waiting for a child's exit with a time bound. Linux
// has a call for each; macOS gets the POSIX forms and kqueue.
//
// Threads: any; the child's part of DescriptorCloser is async-signal-safe.
#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef __linux__
#include <poll.h>
#include <sys/syscall.h>
#else
#include <sys/event.h>
#endif

namespace blackbox {

// Owns one descriptor.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

inline bool closeOnExec(int fd) {
  return ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

// A pipe whose ends are closed on exec.
inline bool makePipe(int ends[2]) {
#ifdef __linux__
  return ::pipe2(ends, O_CLOEXEC) == 0;
#else
  // The harness forks only from the thread that makes its pipes, so nothing
  // can inherit an end before it is marked.
  return ::pipe(ends) == 0 && closeOnExec(ends[0]) && closeOnExec(ends[1]);
#endif
}

// A stream socket pair closed on exec; ends[0] is this process's end, which
// never raises SIGPIPE where the system can say so per socket (macOS).
inline bool makeSocketPair(int ends[2]) {
#ifdef __linux__
  return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0;
#else
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return false;
  if (!closeOnExec(ends[0]) || !closeOnExec(ends[1])) return false;
#ifdef SO_NOSIGPIPE
  const int on = 1;
  if (::setsockopt(ends[0], SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on) != 0) return false;
#endif
  return true;
#endif
}

// send() on a socket made by makeSocketPair, without SIGPIPE when the peer is
// gone.
inline ssize_t sendWithoutSignal(int fd, const char* bytes, std::size_t size) {
#ifdef MSG_NOSIGNAL
  return ::send(fd, bytes, size, MSG_NOSIGNAL);
#else
  return ::send(fd, bytes, size, 0);
#endif
}

// Gives the pipe of writeEnd a capacity of size bytes where the system lets
// a pipe be sized (Linux); elsewhere (macOS) the pipe keeps its default of a
// few pages. False when sizing was possible and failed.
inline bool sizePipe(int writeEnd, int size) {
#ifdef F_SETPIPE_SZ
  return ::fcntl(writeEnd, F_SETPIPE_SZ, size) == size;
#else
  (void)writeEnd;
  (void)size;
  return true;
#endif
}

// Whether a pipe tells how many bytes it holds at its write end. Linux does;
// macOS and the BSDs answer only at the read end (their write end counts
// the other direction, which holds nothing).
#ifdef __linux__
inline constexpr bool kPipeCountsAtWriteEnd = true;
#else
inline constexpr bool kPipeCountsAtWriteEnd = false;
#endif

// Bytes written to a pipe and not yet read, asked at either end as
// kPipeCountsAtWriteEnd allows; 0 when the system does not say.
inline std::size_t pipeBytesHeld(int fd) {
  int held = 0;
  if (fd < 0 || ::ioctl(fd, FIONREAD, &held) != 0) return 0;
  return static_cast<std::size_t>(held);
}

// Closes every descriptor from first up in a forked child. What to close is
// found before the fork, since the child may only make async-signal-safe calls.
class DescriptorCloser {
 public:
  explicit DescriptorCloser(int first) : first_(first) {
#ifndef __linux__
    // /dev/fd lists this process's open descriptors (macOS, the BSDs); the
    // listing's own descriptor is closed again by the time it ends.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/fd", error)) {
      const std::string name = entry.path().filename().string();
      int fd = -1;
      if (std::from_chars(name.data(), name.data() + name.size(), fd).ec == std::errc()) {
        last_ = std::max(last_, fd);
      }
    }
#endif
  }

  void closeAll() const {
#ifdef __linux__
    ::close_range(static_cast<unsigned>(first_), ~0U, 0);
#else
    for (int fd = first_; fd <= last_; ++fd) ::close(fd);
#endif
  }

 private:
  int first_;
#ifndef __linux__
  int last_ = -1;
#endif
};

enum class ExitWait { ended, timedOut, cannotWatch };

// Waits until the child pid has ended (not reaping it), at most timeout.
inline ExitWait waitForExit(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const auto left = [&] {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now()));
  };
#ifdef __linux__
  // A pidfd becomes readable once the process has ended.
  const FileDescriptor pidFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (pidFd.get() < 0) return ExitWait::cannotWatch;
  for (;;) {
    pollfd entry{pidFd.get(), POLLIN, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(left().count()));
    if (ready > 0) return ExitWait::ended;
    if (ready == 0) return ExitWait::timedOut;
    if (errno != EINTR) return ExitWait::cannotWatch;
  }
#else
  // kqueue reports NOTE_EXIT once the process has ended; one that has
  // already ended cannot be watched (ESRCH), which says the same.
  const FileDescriptor queue(::kqueue());
  if (queue.get() < 0) return ExitWait::cannotWatch;
  struct kevent change;
  EV_SET(&change, pid, EVFILT_PROC, EV_ADD | EV_ONESHOT, NOTE_EXIT, 0, nullptr);
  const struct kevent* changes = &change;
  int changeCount = 1;
  for (;;) {
    const auto wait = left();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    const timespec bound{static_cast<time_t>(seconds.count()),
                         static_cast<long>((wait - seconds).count() * 1'000'000)};
    struct kevent event;
    const int got = ::kevent(queue.get(), changes, changeCount, &event, 1, &bound);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno == ESRCH ? ExitWait::ended : ExitWait::cannotWatch;
    if (got == 0) return ExitWait::timedOut;
    // A failed registration comes back as an event flagged EV_ERROR.
    if ((event.flags & EV_ERROR) != 0) {
      return event.data == ESRCH ? ExitWait::ended : ExitWait::cannotWatch;
    }
    if ((event.fflags & NOTE_EXIT) != 0) return ExitWait::ended;
    changes = nullptr;
    changeCount = 0;
  }
#endif
}

}  // namespace blackbox
