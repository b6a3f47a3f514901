// The floor of the command path: reads lines from standard input in 64 KiB
// chunks and writes each line back with one write(2), as unbuffered as the
// helper's output, until the end of input.
#include <unistd.h>

#include <cstring>
#include <string>

int main() {
  std::string pending;
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got <= 0) return 0;
    pending.append(chunk, static_cast<std::size_t>(got));
    std::size_t start = 0;
    for (const char* end;
         (end = static_cast<const char*>(
              std::memchr(pending.data() + start, '\n', pending.size() - start))) != nullptr;) {
      const std::size_t length = static_cast<std::size_t>(end - pending.data()) - start + 1;
      if (::write(STDOUT_FILENO, pending.data() + start, length) < 0) return 1;
      start += length;
    }
    pending.erase(0, start);
  }
}
