// The floor of the command path: reads lines from standard input in 64 KiB
// chunks and writes each line back with one write(2), as unbuffered as the
// helper's output, until the end of input.
#include <unistd.h>

#include "input_lines.h"

int main() {
  const bool allWritten = forEachInputLine(
      [](std::string_view line) { return ::write(STDOUT_FILENO, line.data(), line.size()) >= 0; });
  return allWritten ? 0 : 1;
}
