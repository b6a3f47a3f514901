// The desktop helper as a child process, for tests that ask it for context
// until a real application shows what they wait for.
//
// Threads: one test thread owns a ContextClient.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "helper_process.h"
#include "platform/json.h"

class ContextClient {
 public:
  static constexpr std::chrono::milliseconds kLineTimeout{10'000};

  // Starts the helper and waits for its "ready".
  ContextClient();

  void send(std::string_view line);
  // The next line that starts with prefix, at most timeout; lines before it
  // are passed over.
  std::optional<std::string> lineStarting(std::string_view prefix,
                                          std::chrono::milliseconds timeout = kLineTimeout);
  // Asks for context until predicate holds of a reply, at most timeout, a
  // fifth of a second apart; the last reply either way.
  platform::Json contextUntil(const std::function<bool(const platform::Json&)>& predicate,
                              std::chrono::milliseconds timeout);

 private:
  HelperProcess process_;
  int requests_ = 0;
};
