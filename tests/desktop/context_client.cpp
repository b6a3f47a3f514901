// Threads: the owning test thread only.
#include "context_client.h"

#include <thread>

#include <gtest/gtest.h>

ContextClient::ContextClient()
    : process_({.controlled = false, .executable = DESKTOP_HELPER_PATH}) {
  EXPECT_EQ(process_.nextLine(kLineTimeout), "ready");
}

void ContextClient::send(std::string_view line) {
  process_.sendLine(line);
}

std::optional<std::string> ContextClient::lineStarting(std::string_view prefix,
                                                       std::chrono::milliseconds timeout) {
  while (auto line = process_.nextLine(timeout)) {
    if (line->starts_with(prefix)) return line;
  }
  return std::nullopt;
}

platform::Json ContextClient::contextUntil(
    const std::function<bool(const platform::Json&)>& predicate,
    std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  platform::Json reply;
  do {
    const std::string prefix = "context " + std::to_string(++requests_) + " ";
    send(prefix.substr(0, prefix.size() - 1));
    if (auto line = lineStarting(prefix))
      reply = platform::Json::parse(line->substr(prefix.size()));
    if (predicate(reply)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  } while (std::chrono::steady_clock::now() < end);
  return reply;
}
