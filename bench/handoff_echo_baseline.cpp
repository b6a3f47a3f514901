// The floor of the command path with the hand-offs the helper's contract
// requires: the reading thread reads lines in 64 KiB chunks and hands each
// line to a writing thread, without waiting; that thread writes it back with
// one write(2). Ends at the end of input once every line has been written.
//
// With the argument "2" there are two writing threads, as the helper answers
// "spell" and "context" on two queues: lines that begin with "s" go to the
// second one, and the two hold one lock shared around each write, as the
// helper's short replies to a pipe do.
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "input_lines.h"

namespace {

struct Writer {
  std::mutex mutex;
  std::condition_variable hasWork;
  std::deque<std::string> lines;
  bool inputEnded = false;
};

std::shared_mutex writeLock;

void writeLines(Writer& writer) {
  for (;;) {
    std::string line;
    {
      std::unique_lock lock(writer.mutex);
      writer.hasWork.wait(lock, [&] { return !writer.lines.empty() || writer.inputEnded; });
      if (writer.lines.empty()) return;
      line = std::move(writer.lines.front());
      writer.lines.pop_front();
    }
    std::shared_lock lock(writeLock);
    if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) return;
  }
}

void handOff(Writer& writer, std::string line) {
  {
    std::lock_guard lock(writer.mutex);
    writer.lines.push_back(std::move(line));
  }
  writer.hasWork.notify_one();
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t writerCount = argc > 1 && std::string_view(argv[1]) == "2" ? 2 : 1;
  std::vector<Writer> writers(writerCount);
  std::vector<std::thread> threads;
  for (Writer& writer : writers) threads.emplace_back(writeLines, std::ref(writer));
  forEachInputLine([&](std::string_view line) {
    const bool second = writerCount == 2 && line.front() == 's';
    handOff(writers[second ? 1 : 0], std::string(line));
    return true;
  });
  for (Writer& writer : writers) {
    {
      std::lock_guard lock(writer.mutex);
      writer.inputEnded = true;
    }
    writer.hasWork.notify_one();
  }
  for (std::thread& thread : threads) thread.join();
}
