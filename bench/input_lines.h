// The baselines' input loop: standard input read in 64 KiB chunks, each line
// handed on as soon as its line feed has come, nothing buffered beyond that.
#pragma once

#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>

// Calls onLine with every line, line feed included, until the end of input or
// until onLine returns false; returns false in the second case.
template <class OnLine>
bool forEachInputLine(OnLine onLine) {
  std::string pending;
  char chunk[64 * 1024];
  for (ssize_t got; (got = ::read(STDIN_FILENO, chunk, sizeof chunk)) > 0;) {
    pending.append(chunk, static_cast<std::size_t>(got));
    std::size_t start = 0;
    for (const char* end;
         (end = static_cast<const char*>(
              std::memchr(pending.data() + start, '\n', pending.size() - start))) != nullptr;) {
      const std::size_t length = static_cast<std::size_t>(end - pending.data()) - start + 1;
      if (!onLine(std::string_view(pending).substr(start, length))) return false;
      start += length;
    }
    pending.erase(0, start);
  }
  return true;
}
