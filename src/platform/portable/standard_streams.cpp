#include "platform/standard_streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/portable/activity.h"

namespace platform {
namespace {

// Bytes read from standard input and not yet returned as lines; only the
// reader thread touches them.
std::string pending;
std::size_t lineStart = 0;  // first byte of the next line in pending
std::size_t scanFrom = 0;   // bytes before this hold no line feed
bool inputEnded = false;

constexpr std::size_t kReadChunk = 64 * 1024;

bool readMore() {
  if (lineStart > 0 && lineStart * 2 >= pending.size()) {
    pending.erase(0, lineStart);
    scanFrom -= lineStart;
    lineStart = 0;
  }
  const std::size_t oldSize = pending.size();
  pending.resize(oldSize + kReadChunk);
  portable::readerWaiting(true);
  // Wait while the input is still in the pipe and report busy before taking
  // it, so that no one sees a drained pipe and a reader that seems to wait.
  pollfd input{STDIN_FILENO, POLLIN, 0};
  while (::poll(&input, 1, -1) < 0 && errno == EINTR) {
  }
  portable::readerWaiting(false);
  ssize_t got;
  do {
    got = ::read(STDIN_FILENO, pending.data() + oldSize, kReadChunk);
  } while (got < 0 && errno == EINTR);
  pending.resize(oldSize + (got > 0 ? static_cast<std::size_t>(got) : 0));
  if (got <= 0) portable::readerWaiting(true);  // nothing more will come
  return got > 0;
}

[[noreturn]] void dieOfBrokenPipe() {
  std::signal(SIGPIPE, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGPIPE);
  ::_exit(128 + SIGPIPE);
}

}  // namespace

bool readInputLine(std::string& line) {
  for (;;) {
    const void* found = scanFrom < pending.size() ? std::memchr(pending.data() + scanFrom, '\n',
                                                                pending.size() - scanFrom)
                                                  : nullptr;
    if (found != nullptr) {
      const std::size_t end = static_cast<const char*>(found) - pending.data();
      std::size_t length = end - lineStart;
      if (length > 0 && pending[end - 1] == '\r') --length;
      line.assign(pending, lineStart, length);
      lineStart = scanFrom = end + 1;
      return true;
    }
    scanFrom = pending.size();
    if (inputEnded) return false;
    if (!readMore()) {
      inputEnded = true;
      if (lineStart < pending.size()) {
        // A last line without a line feed keeps any carriage return it ends with.
        line.assign(pending, lineStart, std::string::npos);
        lineStart = scanFrom = pending.size();
        return true;
      }
      return false;
    }
  }
}

void writeOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) dieOfBrokenPipe();
      return;  // no other way to reach the parent: the line is lost
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace platform
