// The workspace: which application is in front. Any thread may ask.
#pragma once

#include <sys/types.h>
#include <optional>
#include <string>

namespace platform {

struct RunningApplication {
  pid_t processIdentifier = 0;
  std::optional<std::string> localizedName;     // UTF-8
  std::optional<std::string> bundleIdentifier;  // UTF-8
};

std::optional<RunningApplication> frontmostApplication();

}  // namespace platform
