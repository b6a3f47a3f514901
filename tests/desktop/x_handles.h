// Xlib handles owned by unique_ptr, each with the library's own release.
// Pure types; any thread that owns the handle.
#pragma once

#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>
#include <string>

struct CloseDisplay {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, CloseDisplay>;

// Memory Xlib allocated, such as a property's value.
struct FreeX {
  void operator()(void* data) const { XFree(data); }
};
template <typename T>
using XMemory = std::unique_ptr<T, FreeX>;

struct FreeModifierMap {
  void operator()(XModifierKeymap* map) const { XFreeModifiermap(map); }
};
using ModifierMapHandle = std::unique_ptr<XModifierKeymap, FreeModifierMap>;

// Opens the display named by $DISPLAY; empty when it cannot be opened.
// Xlib's default error handler would end the test on a window that has just
// gone; the caller sees such a request fail instead.
inline DisplayHandle openDisplay() {
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  return DisplayHandle(XOpenDisplay(nullptr));
}

// $DISPLAY, for messages.
inline std::string displayName() {
  const char* name = std::getenv("DISPLAY");
  return name != nullptr ? name : "(unset)";
}
