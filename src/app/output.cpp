#include "app/output.h"

#include <array>
#include <cstring>
#include <mutex>

#include "platform/standard_streams.h"

namespace {
std::mutex outLock;
}  // namespace

void emit(std::string_view line) {
  std::lock_guard lock(outLock);
  // Most lines are short and are framed on the stack, without an allocation.
  std::array<char, 512> small;
  if (line.size() < small.size()) {
    std::memcpy(small.data(), line.data(), line.size());
    small[line.size()] = '\n';
    platform::writeOutput(std::string_view(small.data(), line.size() + 1));
    return;
  }
  std::string bytes;
  bytes.reserve(line.size() + 1);
  bytes.append(line);
  bytes.push_back('\n');
  platform::writeOutput(bytes);
}

std::string json(const platform::Json& value) {
  return platform::writeJson(value).value_or("null");
}
