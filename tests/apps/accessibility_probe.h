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

typedef struct _AtspiAccessible AtspiAccessible;

#include <cstdint>
#include <functional>
#include <memory>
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

  // The selected texts of those elements, for failure messages.
  std::vector<std::string> selections(pid_t pid);

  // Finds and keeps the first element in walk order of process pid's
  // application that is focused and has the Text interface; false if none.
  bool findFocusedText(pid_t pid);
  // One GetState call to that element, straight on the bus (libatspi may
  // answer from its cache): one round trip; false when it fails.
  bool askFocusedState();
  // One more call to that element, straight on the bus: Text's
  // GetNSelections, GetSelection 0, GetText 0 to -1 or CaretOffset, or its
  // GetChildren, ChildCount or GetChildAtIndex 0; false when it fails.
  enum class FocusedCall {
    selectionCount,
    selection,
    text,
    caret,
    children,
    childCount,
    firstChild
  };
  bool askFocused(FocusedCall call);

  // Where the user is in the focused text of process pid's application.
  struct Caret {
    std::string text;
    int offset = -1;
    int selections = 0;
    bool operator==(const Caret&) const = default;
  };
  // The caret of the element findFocusedText kept while it is still focused,
  // else of the one it finds now; none when no focused element has text.
  std::optional<Caret> focusedCaret(pid_t pid);

 private:
  // Visits the application's elements in walk order until visit says stop.
  void walk(pid_t pid, const std::function<bool(AtspiAccessible*)>& visit);
  // The kept element's FOCUSED state, asked on the bus and not from
  // libatspi's cache, which follows events only while a main loop runs.
  bool keptIsFocused();
  // The first word of the kept element's state bits: one round trip.
  std::optional<std::uint32_t> askKeptState();
  std::optional<Caret> caretOfKept();

  bool ready_ = false;
  std::shared_ptr<AtspiAccessible> focused_;
};
