// The matrix's own reader of the accessibility bus, independent of the
// helper: whether the bus is switched on, and the texts of an application's
// elements, found by walking its whole tree. Slow and thorough, as a test's
// oracle may be. It never asks an element for its attributes or relations,
// which would switch a Chromium-based application's accessibility on and so
// do the helper's work for it.
//
// Threads: one test thread; libatspi's synchronous calls run on it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

class AccessibilityProbe {
 public:
  AccessibilityProbe();

  // The accessibility bus's org.a11y.Status.IsEnabled; none when it cannot
  // be read.
  static std::optional<bool> busEnabled();

  // The texts of every element of process pid's application that has the
  // Text interface, password elements left out, in walk order.
  std::vector<std::string> texts(pid_t pid);
  // Whether one of those texts holds needle.
  bool anyTextHolds(pid_t pid, const std::string& needle);

 private:
  bool ready_ = false;
};
