// One Collection query where the toolkit offers it (GTK 3, Qt 5), else a
// depth-first walk of the window (GTK 4 has no Collection) that skips what is
// not visible (GTK 4 never says "showing") and lists whose children the
// toolkit manages itself.
//
// Threads: the backend thread only.
#include "platform/atspi/focus_search.h"

#include <vector>

namespace platform::atspi {

namespace {

struct GObjectRelease {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectRef = std::unique_ptr<T, GObjectRelease>;

struct ArrayRelease {
  void operator()(GArray* array) const { g_array_unref(array); }
};

// Elements visited at most by one walk; a window with more is not searched
// further.
constexpr int kWalkLimit = 2000;

// nullopt: the toolkit has no Collection, so the caller walks instead.
std::optional<AccessibleRef> collectFocused(AtspiAccessible* window) {
  const GObjectRef<AtspiCollection> collection(atspi_accessible_get_collection_iface(window));
  if (!collection) return std::nullopt;
  const GObjectRef<AtspiStateSet> focused(atspi_state_set_new(nullptr));
  atspi_state_set_add(focused.get(), ATSPI_STATE_FOCUSED);
  const GObjectRef<AtspiMatchRule> rule(atspi_match_rule_new(
      focused.get(), ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_ALL, nullptr,
      ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_ALL, FALSE));
  CallError error;
  const std::unique_ptr<GArray, ArrayRelease> matches(atspi_collection_get_matches(
      collection.get(), rule.get(), ATSPI_Collection_SORT_ORDER_CANONICAL, 1, TRUE, error.out()));
  if (error || !matches) return std::nullopt;
  std::vector<AccessibleRef> found;
  for (guint index = 0; index < matches->len; ++index) {
    found.push_back(adopt(g_array_index(matches.get(), AtspiAccessible*, index)));
  }
  if (found.empty()) return AccessibleRef();
  return std::move(found.front());
}

AccessibleRef walkFocused(AtspiAccessible* window, Clock::time_point deadline) {
  std::vector<AccessibleRef> stack;
  stack.push_back(retain(window));
  for (int visited = 0; !stack.empty() && visited < kWalkLimit && armCalls(deadline); ++visited) {
    AccessibleRef current = std::move(stack.back());
    stack.pop_back();
    const GObjectRef<AtspiStateSet> states(atspi_accessible_get_state_set(current.get()));
    if (!states) continue;
    if (atspi_state_set_contains(states.get(), ATSPI_STATE_FOCUSED)) return current;
    const bool searchInside =
        (visited == 0 || atspi_state_set_contains(states.get(), ATSPI_STATE_VISIBLE)) &&
        !atspi_state_set_contains(states.get(), ATSPI_STATE_MANAGES_DESCENDANTS);
    if (!searchInside) continue;
    std::vector<AccessibleRef> children = childrenOf(current.get(), deadline);
    // Reversed, so that the first child is searched first.
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      stack.push_back(std::move(*child));
    }
  }
  return {};
}

}  // namespace

bool hasState(AtspiAccessible* accessible, AtspiStateType state) {
  const GObjectRef<AtspiStateSet> states(atspi_accessible_get_state_set(accessible));
  return states && atspi_state_set_contains(states.get(), state);
}

std::vector<AccessibleRef> childrenOf(AtspiAccessible* accessible, Clock::time_point deadline) {
  std::vector<AccessibleRef> children;
  CallError countError;
  const gint count = atspi_accessible_get_child_count(accessible, countError.out());
  for (gint index = 0; index < count && armCalls(deadline); ++index) {
    CallError error;
    if (AccessibleRef child =
            adopt(atspi_accessible_get_child_at_index(accessible, index, error.out()))) {
      children.push_back(std::move(child));
    }
  }
  return children;
}

AccessibleRef focusedIn(AtspiAccessible* application, Clock::time_point deadline) {
  if (!armCalls(deadline)) return {};
  std::vector<AccessibleRef> windows = childrenOf(application, deadline);
  std::vector<AccessibleRef> active;
  for (AccessibleRef& window : windows) {
    if (armCalls(deadline) && hasState(window.get(), ATSPI_STATE_ACTIVE)) {
      active.push_back(std::move(window));
    }
  }
  std::vector<AccessibleRef>& searched = active.empty() ? windows : active;
  for (const AccessibleRef& window : searched) {
    if (!window || !armCalls(deadline)) continue;
    std::optional<AccessibleRef> found = collectFocused(window.get());
    if (!found) found = walkFocused(window.get(), deadline);
    if (*found) return std::move(*found);
  }
  return {};
}

}  // namespace platform::atspi
