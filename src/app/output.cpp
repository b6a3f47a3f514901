#include "app/output.h"

#include <mutex>

#include "platform/standard_streams.h"

namespace {
std::mutex outLock;
}  // namespace

void emit(std::string_view line) {
  std::lock_guard lock(outLock);
  std::string bytes;
  bytes.reserve(line.size() + 1);
  bytes.append(line);
  bytes.push_back('\n');
  platform::writeOutput(bytes);
}

std::string json(const platform::Json& value) {
  return platform::writeJson(value).value_or("null");
}
