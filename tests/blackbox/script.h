// Scripts of steps for black-box tables: lines to standard input, requests to
// the test desktop, and steps of the virtual clock.
//
// Threads: the test's own thread.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "helper_process.h"

struct InputLine {
  std::string line;  // written with its line feed
};
struct Advance {
  double seconds = 0;
};
// A control request must reply ok. Input lines are not waited for: put
// {"op":"idle"} between a line and a request that must see its effect.
using Step = std::variant<InputLine, platform::Json, Advance>;

inline Step stdinLine(std::string line) {
  return InputLine{std::move(line)};
}
inline Step desktop(platform::Json request) {
  return request;
}
inline Step clockStep(double seconds) {
  return Advance{seconds};
}

// Runs the steps, waits until the helper is idle, and returns the lines it
// wrote meanwhile.
inline std::vector<std::string> runScript(HelperProcess& helper, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    if (const auto* input = std::get_if<InputLine>(&step)) {
      helper.sendLine(input->line);
    } else if (const auto* request = std::get_if<platform::Json>(&step)) {
      const platform::Json reply = helper.control(*request);
      EXPECT_EQ(reply.value("ok", false), true) << request->dump() << " -> " << reply.dump();
    } else {
      helper.advance(std::get<Advance>(step).seconds);
    }
  }
  helper.idle();
  return helper.takeLines();
}
