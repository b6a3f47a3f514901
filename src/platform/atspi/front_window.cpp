// Reading the front window's properties. A window can vanish between two
// requests; the error handler below keeps that from ending the process, and
// a property that cannot be read is absent.
//
// Threads: the X calls on the backend thread; the front window last seen under
// recentLock.
#include "platform/atspi/front_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/atspi/backend.h"

namespace platform::atspi {

namespace {

struct XFreeRelease {
  void operator()(void* data) const { XFree(data); }
};
using XData = std::unique_ptr<unsigned char, XFreeRelease>;

using ErrorHandler = int (*)(Display*, XErrorEvent*);
// Set once on the backend thread; read on whichever thread an error reaches.
std::atomic<ErrorHandler> previousHandler{nullptr};

// Errors on this backend's connection are expected (a window that vanished);
// others belong to whoever installed the handler before.
int ignoreOwnErrors(Display* errorDisplay, XErrorEvent* event) {
  const ErrorHandler previous = previousHandler.load();
  if (errorDisplay == display() || previous == nullptr) return 0;
  return previous(errorDisplay, event);
}

struct Atoms {
  Atom activeWindow;
  Atom wmPid;
  Atom wmName;
  Atom utf8String;
  Atom gtkApplicationId;
  Atom wmState;
};

const Atoms& atoms() {
  static const Atoms names = [] {
    previousHandler.store(XSetErrorHandler(ignoreOwnErrors));
    Display* x = display();
    return Atoms{
        XInternAtom(x, "_NET_ACTIVE_WINDOW", False),  XInternAtom(x, "_NET_WM_PID", False),
        XInternAtom(x, "_NET_WM_NAME", False),        XInternAtom(x, "UTF8_STRING", False),
        XInternAtom(x, "_GTK_APPLICATION_ID", False), XInternAtom(x, "WM_STATE", False),
    };
  }();
  return names;
}

// A property's data, when it exists with this type and 8 or 32-bit items.
struct Property {
  XData data;
  unsigned long items = 0;
};

std::optional<Property> readProperty(Window window, Atom name, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long remaining = 0;
  unsigned char* raw = nullptr;
  const int status = XGetWindowProperty(display(), window, name, 0, 1 << 16, False, type,
                                        &actualType, &format, &items, &remaining, &raw);
  XData data(raw);
  if (status != Success || actualType != type || data == nullptr) return std::nullopt;
  return Property{std::move(data), items};
}

std::optional<std::string> utf8Property(Window window, Atom name) {
  const std::optional<Property> property = readProperty(window, name, atoms().utf8String);
  if (!property) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(property->data.get()), property->items);
}

struct Tree {
  Window parent = 0;
  std::vector<Window> children;
};

std::optional<Tree> queryTree(Window window) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display(), window, &root, &parent, &children, &count) == 0) return std::nullopt;
  const XData owned(reinterpret_cast<unsigned char*>(children));
  return Tree{parent, std::vector<Window>(children, children + count)};
}

bool isClient(Window window) {
  return readProperty(window, atoms().wmState, atoms().wmState).has_value() ||
         readProperty(window, XA_WM_CLASS, XA_STRING).has_value();
}

// The client window at or below a top-level window: the window itself without
// a window manager, the one inside the frame with one.
std::optional<Window> clientOf(Window topLevel) {
  std::vector<Window> level{topLevel};
  for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
    std::vector<Window> next;
    for (const Window window : level) {
      if (isClient(window)) return window;
      if (const std::optional<Tree> tree = queryTree(window)) {
        next.insert(next.end(), tree->children.begin(), tree->children.end());
      }
    }
    level = std::move(next);
  }
  return std::nullopt;
}

// Without a window manager: the top-level window that holds the input focus,
// or the one under the pointer while the focus follows it.
std::optional<Window> focusedTopLevel(Window root) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display(), &focus, &revert);
  if (focus == None) return std::nullopt;
  if (focus == PointerRoot) {
    Window pointerRoot = 0;
    Window child = None;
    int ignored = 0;
    unsigned int mask = 0;
    XQueryPointer(display(), root, &pointerRoot, &child, &ignored, &ignored, &ignored, &ignored,
                  &mask);
    if (child == None) return std::nullopt;
    focus = child;
  }
  if (focus == root) return std::nullopt;
  Window window = focus;
  for (;;) {
    const std::optional<Tree> tree = queryTree(window);
    if (!tree) return std::nullopt;
    if (tree->parent == root) return window;
    window = tree->parent;
  }
}

std::optional<Window> activeClient() {
  const Window root = DefaultRootWindow(display());
  // A window manager that keeps _NET_ACTIVE_WINDOW says None when nothing is
  // active; only without the property does the focus decide.
  if (const std::optional<Property> active = readProperty(root, atoms().activeWindow, XA_WINDOW)) {
    if (active->items == 0) return std::nullopt;
    const auto window =
        static_cast<Window>(*reinterpret_cast<const unsigned long*>(active->data.get()));
    if (window == None) return std::nullopt;
    return window;
  }
  const std::optional<Window> topLevel = focusedTopLevel(root);
  if (!topLevel) return std::nullopt;
  return clientOf(*topLevel);
}

std::optional<std::string> windowTitle(Window window) {
  if (std::optional<std::string> title = utf8Property(window, atoms().wmName)) return title;
  XTextProperty text{};
  if (XGetWMName(display(), window, &text) == 0) return std::nullopt;
  const XData value(text.value);
  char** list = nullptr;
  int count = 0;
  if (Xutf8TextPropertyToTextList(display(), &text, &list, &count) < Success || list == nullptr) {
    return std::nullopt;
  }
  std::optional<std::string> title;
  if (count > 0) title = list[0];
  XFreeStringList(list);
  return title;
}

}  // namespace

std::optional<FrontWindow> frontWindow() {
  if (display() == nullptr) return std::nullopt;
  const std::optional<Window> window = activeClient();
  if (!window) return std::nullopt;

  FrontWindow front;
  front.window = *window;
  if (const std::optional<Property> pid = readProperty(*window, atoms().wmPid, XA_CARDINAL);
      pid && pid->items > 0) {
    front.pid = static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(pid->data.get()));
  }
  XClassHint hint{};
  if (XGetClassHint(display(), *window, &hint) != 0) {
    const XData name(reinterpret_cast<unsigned char*>(hint.res_name));
    const XData windowClass(reinterpret_cast<unsigned char*>(hint.res_class));
    if (hint.res_name != nullptr) front.instanceName = hint.res_name;
    if (hint.res_class != nullptr) front.className = hint.res_class;
  }
  front.applicationId = utf8Property(*window, atoms().gtkApplicationId);
  front.title = windowTitle(*window);
  return front;
}

namespace {

std::mutex recentLock;
std::optional<FrontWindow> recent;  // guarded by recentLock
std::chrono::steady_clock::time_point recentAt;
// Guarded by recentLock. Never destroyed: releasing a reference needs the
// backend thread, which may still run while the process exits.
AccessibleRef& recentApplication = *new AccessibleRef;

}  // namespace

void rememberFront(const FrontWindow& front, AccessibleRef application) {
  AccessibleRef replaced;
  const std::lock_guard<std::mutex> guard(recentLock);
  recent = front;
  recentAt = std::chrono::steady_clock::now();
  replaced = std::exchange(recentApplication, std::move(application));
}

std::optional<FrontWindow> frontSeenWithin(std::chrono::steady_clock::duration age) {
  const std::lock_guard<std::mutex> guard(recentLock);
  if (!recent || std::chrono::steady_clock::now() - recentAt > age) return std::nullopt;
  return recent;
}

AccessibleRef takeFrontApplication(pid_t pid) {
  const std::lock_guard<std::mutex> guard(recentLock);
  if (!recent || recent->pid != pid ||
      std::chrono::steady_clock::now() - recentAt > kReadTogether) {
    return {};
  }
  return std::exchange(recentApplication, {});
}

}  // namespace platform::atspi
