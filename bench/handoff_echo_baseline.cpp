// The floor of the command path with the hand-off the helper's contract
// requires: the reading thread reads lines in 64 KiB chunks and hands each
// line to a second thread, without waiting; that thread writes it back with
// one write(2). Ends at the end of input once every line has been written.
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::mutex mutex;
std::condition_variable hasWork;
std::deque<std::string> lines;
bool inputEnded = false;

void writeLines() {
  for (;;) {
    std::string line;
    {
      std::unique_lock lock(mutex);
      hasWork.wait(lock, [] { return !lines.empty() || inputEnded; });
      if (lines.empty()) return;
      line = std::move(lines.front());
      lines.pop_front();
    }
    if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) return;
  }
}

void handOff(std::string line) {
  {
    std::lock_guard lock(mutex);
    lines.push_back(std::move(line));
  }
  hasWork.notify_one();
}

}  // namespace

int main() {
  std::thread writer(writeLines);
  std::string pending;
  char chunk[64 * 1024];
  for (ssize_t got; (got = ::read(STDIN_FILENO, chunk, sizeof chunk)) > 0;) {
    pending.append(chunk, static_cast<std::size_t>(got));
    std::size_t start = 0;
    for (const char* end;
         (end = static_cast<const char*>(
              std::memchr(pending.data() + start, '\n', pending.size() - start))) != nullptr;) {
      const std::size_t length = static_cast<std::size_t>(end - pending.data()) - start + 1;
      handOff(pending.substr(start, length));
      start += length;
    }
    pending.erase(0, start);
  }
  {
    std::lock_guard lock(mutex);
    inputEnded = true;
  }
  hasWork.notify_one();
  writer.join();
}
