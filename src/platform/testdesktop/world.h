// The scripted world: the frontmost application, its focused window and
// focused element, the elements' attributes and the faults set on them.
//
// Threads: the control thread changes it, the helper's queues read it; one
// mutex inside world.cpp guards it, and every function reads it or makes its
// change under that mutex. Texts are UTF-16.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "platform/accessibility.h"
#include "platform/workspace.h"

namespace platform::testdesktop {

// Element ids with a fixed meaning; elements of "element" requests take others.
inline constexpr const char* kSystemId = "system";
inline constexpr const char* kApplicationId = "app";
inline constexpr const char* kWindowId = "window";

struct Selection {
  enum class Kind { absent, range, notRange } kind = Kind::absent;
  AxRange range;  // UTF-16 units
};

struct ElementState {
  std::optional<std::u16string> subrole;
  std::variant<std::monostate, std::u16string, double> value;
  Selection selection;
};

struct WindowState {
  std::optional<std::u16string> title;
};

struct World {
  std::optional<RunningApplication> front;
  std::optional<WindowState> window;
  std::optional<std::string> focus;  // the focused element's id
  std::map<std::string, ElementState> elements;
  std::map<std::pair<std::string, std::string>, AxError> faults;  // (id, attribute)
};

// Runs read on the world under its mutex; the world holds whole fields, so
// readers take only what they need rather than a copy of all of it.
void readWorld(const std::function<void(const World&)>& read);
// Runs change on the world under its mutex.
void changeWorld(const std::function<void(World&)>& change);

}  // namespace platform::testdesktop
