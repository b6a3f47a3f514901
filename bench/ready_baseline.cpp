// The floor of start-up: a C++ program that only writes "ready", then waits
// for the end of its input as the helper does.
#include <unistd.h>

int main() {
  constexpr char kReady[] = "ready\n";
  if (::write(STDOUT_FILENO, kReady, sizeof kReady - 1) < 0) return 1;
  char chunk[256];
  while (::read(STDIN_FILENO, chunk, sizeof chunk) > 0) {
  }
  return 0;
}
