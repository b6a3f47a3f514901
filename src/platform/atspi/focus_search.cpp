// The focused field is the first element of the active window, in walk
// order, that has the focused state and the Text interface: toolkits mark
// more than the field focused (Qt's viewport, KDE's tabs and buttons), and
// only the field has Text. Found by one Collection query where the toolkit
// offers it (GTK 3, Firefox, Chromium), else from the application's cache of
// its elements (GTK 4), else by a walk that asks a whole level of the tree at
// once (Qt): each level costs two or three batches of calls, not a round
// trip per element. The walk skips what is not visible and lists whose
// children the toolkit manages itself. What a search found is kept, and
// until the application reports a change of focus only its state is asked,
// with its window's and, once its role is known safe, what it holds.
//
// Threads: the backend thread only.
#include "platform/atspi/focus_search.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/atspi/bus_calls.h"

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

struct HashRelease {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};

// Elements visited at most by one walk; a window with more is not searched
// further.
constexpr std::size_t kWalkLimit = 2000;

// The first of candidates that has the Text interface.
AccessibleRef firstWithText(AtspiAccessible* application, std::vector<AccessibleRef> candidates,
                            Clock::time_point deadline) {
  std::vector<Address> addresses;
  for (const AccessibleRef& candidate : candidates) addresses.push_back(addressOf(candidate.get()));
  const std::vector<std::optional<bool>> text = textInterfacesOf(application, addresses, deadline);
  for (std::size_t index = 0; index < candidates.size(); ++index) {
    if (text[index].value_or(false)) return std::move(candidates[index]);
  }
  return {};
}

// nullopt: the toolkit has no Collection.
std::optional<AccessibleRef> collectFocused(AtspiAccessible* application, AtspiAccessible* window,
                                            Clock::time_point deadline) {
  const GObjectRef<AtspiCollection> collection(atspi_accessible_get_collection_iface(window));
  if (!collection || !armCalls(deadline)) return std::nullopt;
  const GObjectRef<AtspiStateSet> focused(atspi_state_set_new(nullptr));
  atspi_state_set_add(focused.get(), ATSPI_STATE_FOCUSED);
  const GObjectRef<AtspiMatchRule> rule(atspi_match_rule_new(
      focused.get(), ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_ALL, nullptr,
      ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_ALL, FALSE));
  CallError error;
  const std::unique_ptr<GArray, ArrayRelease> matches(atspi_collection_get_matches(
      collection.get(), rule.get(), ATSPI_Collection_SORT_ORDER_CANONICAL, 0, TRUE, error.out()));
  if (error || !matches) return std::nullopt;
  std::vector<AccessibleRef> found;
  for (guint index = 0; index < matches->len; ++index) {
    found.push_back(adopt(g_array_index(matches.get(), AtspiAccessible*, index)));
  }
  return firstWithText(application, std::move(found), deadline);
}

// The child indices from the window down to an element: walk order is their
// lexicographic order.
using TreePath = std::vector<std::int32_t>;

// nullopt: the cache cannot tell (none kept, or a focused text whose
// ancestors it does not hold), so the caller walks instead.
std::optional<AccessibleRef> cachedFocused(AtspiAccessible* application, AtspiAccessible* window,
                                           Clock::time_point deadline) {
  const std::optional<std::vector<CachedElement>> cache = cachedElements(application, deadline);
  if (!cache) return std::nullopt;
  std::map<std::string, const CachedElement*> byPath;
  for (const CachedElement& element : *cache) byPath.emplace(element.address.path, &element);
  const Address windowAddress = addressOf(window);
  const Address applicationAddress = addressOf(application);
  std::optional<std::pair<TreePath, Address>> first;
  bool candidates = false;
  for (const CachedElement& element : *cache) {
    if (!element.text || !holds(element.states, ATSPI_STATE_FOCUSED)) continue;
    candidates = true;
    TreePath path;
    const CachedElement* step = &element;
    for (std::size_t depth = 0;; ++depth) {
      // A cache that loops cannot tell either.
      if (depth > cache->size()) return std::nullopt;
      path.insert(path.begin(), step->indexInParent);
      if (step->parent == windowAddress || step->parent == applicationAddress) break;
      const auto parent = byPath.find(step->parent.path);
      // Ancestors the cache does not hold: it cannot tell.
      if (parent == byPath.end()) return std::nullopt;
      step = parent->second;
    }
    // Under another window.
    if (step->parent != windowAddress) continue;
    if (!first || path < first->first) first.emplace(std::move(path), element.address);
  }
  if (!candidates) return std::nullopt;
  if (!first) return AccessibleRef();
  return accessibleAt(first->second);
}

struct Visit {
  Address address;
  TreePath path;
};

AccessibleRef walkFocused(AtspiAccessible* application, AtspiAccessible* window,
                          Clock::time_point deadline) {
  std::vector<Visit> level{{addressOf(window), {}}};
  std::optional<Visit> best;
  const auto beforeBest = [&best](const TreePath& path) { return !best || path < best->path; };
  std::size_t visited = 0;
  while (!level.empty() && visited < kWalkLimit && Clock::now() < deadline) {
    visited += level.size();
    std::vector<Address> addresses;
    for (const Visit& visit : level) addresses.push_back(visit.address);
    const std::vector<std::optional<States>> states = statesOf(application, addresses, deadline);
    std::vector<std::size_t> focused;
    std::vector<Address> focusedAddresses;
    for (std::size_t index = 0; index < level.size(); ++index) {
      if (states[index] && holds(*states[index], ATSPI_STATE_FOCUSED)) {
        focused.push_back(index);
        focusedAddresses.push_back(level[index].address);
      }
    }
    if (!focused.empty()) {
      const std::vector<std::optional<bool>> text =
          textInterfacesOf(application, focusedAddresses, deadline);
      for (std::size_t index = 0; index < focused.size(); ++index) {
        const Visit& visit = level[focused[index]];
        if (text[index].value_or(false) && beforeBest(visit.path)) best = visit;
      }
    }
    std::vector<const Visit*> inside;
    std::vector<Address> insideAddresses;
    for (std::size_t index = 0; index < level.size(); ++index) {
      if (!states[index]) continue;
      const bool shown = level[index].path.empty() || holds(*states[index], ATSPI_STATE_VISIBLE);
      if (shown && !holds(*states[index], ATSPI_STATE_MANAGES_DESCENDANTS) &&
          beforeBest(level[index].path)) {
        inside.push_back(&level[index]);
        insideAddresses.push_back(level[index].address);
      }
    }
    const std::vector<std::optional<std::vector<Address>>> children =
        childListsOf(application, insideAddresses, deadline);
    std::vector<Visit> next;
    for (std::size_t index = 0; index < inside.size(); ++index) {
      if (!children[index]) continue;
      for (std::size_t child = 0; child < children[index]->size(); ++child) {
        TreePath path = inside[index]->path;
        path.push_back(static_cast<std::int32_t>(child));
        if (beforeBest(path)) next.push_back(Visit{(*children[index])[child], std::move(path)});
      }
    }
    level = std::move(next);
  }
  if (!best) return {};
  return accessibleAt(best->address);
}

// The field a search found, kept until the application reports a change of
// focus: a walk costs tens of milliseconds in a large Qt window, a Collection
// query a few in GTK 3, and asking the kept field's state one round trip sent
// with the windows' own. Events alone are never trusted to name the field
// (Kate's last one names a table cell that keeps its focused state); they
// only make the next request search again.
struct KeptField {
  Address window;
  Address field;
  std::uint64_t focusChanges = 0;
  std::optional<AtspiRole> role;  // once a check has read it
};

// Backend thread only; never destroyed, as the backend thread may still run
// while the process exits.
std::map<std::string, std::uint64_t>& focusChangesByBusName =
    *new std::map<std::string, std::uint64_t>;
std::map<std::string, KeptField>& keptByBusName = *new std::map<std::string, KeptField>;

struct EventRelease {
  void operator()(AtspiEvent* event) const { g_boxed_free(ATSPI_TYPE_EVENT, event); }
};

void focusChanged(AtspiEvent* event, void*) {
  const std::unique_ptr<AtspiEvent, EventRelease> owned(event);
  if (event->source == nullptr) return;
  ++focusChangesByBusName[addressOf(event->source).busName];
}

// The field kept for the application, when no focus change came since.
std::optional<KeptField> keptFor(const std::string& busName) {
  const auto kept = keptByBusName.find(busName);
  if (kept == keptByBusName.end() || kept->second.focusChanges != focusChangesByBusName[busName]) {
    return std::nullopt;
  }
  return kept->second;
}

// Searches window: one Collection query where the toolkit offers it, else
// GTK 4's cache, else a walk; keeps what it finds.
AccessibleRef searchAndKeep(AtspiAccessible* application, AtspiAccessible* window,
                            const std::string& toolkit, Clock::time_point deadline) {
  const std::string busName = addressOf(application).busName;
  const std::uint64_t changes = focusChangesByBusName[busName];
  std::optional<AccessibleRef> found = collectFocused(application, window, deadline);
  // GTK 4 names itself "GTK", GTK 3 "gtk"; only GTK 4 keeps a cache worth asking.
  if (!found && toolkit == "GTK") found = cachedFocused(application, window, deadline);
  AccessibleRef field = found ? std::move(*found) : walkFocused(application, window, deadline);
  if (field) {
    keptByBusName[busName] =
        KeptField{addressOf(window), addressOf(field.get()), changes, std::nullopt};
  } else if (Clock::now() < deadline) {
    // A search the deadline cut short proves nothing about what was found before.
    keptByBusName.erase(busName);
  }
  return field;
}

std::string toolkitOf(AtspiAccessible* application, Clock::time_point deadline) {
  if (!armCalls(deadline)) return {};
  CallError error;
  gchar* raw = atspi_accessible_get_toolkit_name(application, error.out());
  const std::unique_ptr<gchar, decltype(&g_free)> name(raw, g_free);
  return !error && raw != nullptr ? std::string(raw) : std::string();
}

// Chromium exposes only its frames until an assistive technology asks one of
// its windows for something; its attributes are what switches the page's
// elements on (within about half a second). Once per application: bus names
// are never reused.
void wakeChromium(AtspiAccessible* application, const std::string& toolkit,
                  const std::vector<AccessibleRef>& windows, Clock::time_point deadline) {
  static std::set<std::string>& woken = *new std::set<std::string>;
  if (toolkit != "Chromium" || !woken.insert(addressOf(application).busName).second) return;
  for (const AccessibleRef& window : windows) {
    if (!window || !armCalls(deadline)) continue;
    CallError error;
    const std::unique_ptr<GHashTable, HashRelease> attributes(
        atspi_accessible_get_attributes(window.get(), error.out()));
  }
}

}  // namespace

void listenForFocus() {
  // Registered for the life of the process.
  CallError error;
  atspi_event_listener_register_from_callback(focusChanged, nullptr, nullptr,
                                              "object:state-changed:focused", error.out());
}

bool hasState(AtspiAccessible* accessible, AtspiStateType state) {
  const GObjectRef<AtspiStateSet> states(atspi_accessible_get_state_set(accessible));
  return states && atspi_state_set_contains(states.get(), state);
}

std::vector<AccessibleRef> childrenOf(AtspiAccessible* accessible, Clock::time_point deadline) {
  std::vector<AccessibleRef> children;
  const std::vector<std::optional<std::vector<Address>>> lists =
      childListsOf(accessible, {addressOf(accessible)}, deadline);
  if (!lists.front()) return children;
  for (const Address& child : *lists.front()) {
    if (AccessibleRef element = accessibleAt(child)) children.push_back(std::move(element));
  }
  return children;
}

Focused focusedIn(AtspiAccessible* application, Clock::time_point deadline) {
  const std::string busName = addressOf(application).busName;
  const std::optional<KeptField> kept = keptFor(busName);
  if (kept) {
    // One round trip while the field stays focused in its active window: its
    // text is asked only where an earlier check read a role other than a
    // password's, and used only where this check reads the same role.
    const bool safe = kept->role && *kept->role != ATSPI_ROLE_PASSWORD_TEXT;
    FieldCheck check = fieldCheckOf(application, kept->window, kept->field,
                                    safe ? WithReading::yes : WithReading::no, deadline);
    if (check.window && holds(*check.window, ATSPI_STATE_ACTIVE) && check.field &&
        holds(*check.field, ATSPI_STATE_FOCUSED) && check.role) {
      keptByBusName[busName].role = check.role;
      if (check.role != kept->role) check.reading.reset();
      return Focused{accessibleAt(kept->field), check.role, std::move(check.reading)};
    }
  }
  if (!armCalls(deadline)) return {};
  std::vector<AccessibleRef> windows = childrenOf(application, deadline);
  std::vector<Address> addresses;
  for (const AccessibleRef& window : windows) addresses.push_back(addressOf(window.get()));
  std::vector<std::optional<States>> states;
  std::optional<AtspiRole> keptRole;
  if (kept) {
    addresses.push_back(kept->field);
    StatesAndRole read = statesAndRoleOf(application, addresses, kept->field, deadline);
    states = std::move(read.states);
    keptRole = read.role;
  } else {
    states = statesOf(application, addresses, deadline);
  }
  const bool keptFocused = kept && states.back() && holds(*states.back(), ATSPI_STATE_FOCUSED);
  const std::string toolkit = toolkitOf(application, deadline);
  wakeChromium(application, toolkit, windows, deadline);
  std::vector<AccessibleRef> active;
  for (std::size_t index = 0; index < windows.size(); ++index) {
    if (states[index] && holds(*states[index], ATSPI_STATE_ACTIVE)) {
      active.push_back(std::move(windows[index]));
    }
  }
  std::vector<AccessibleRef>& searched = active.empty() ? windows : active;
  for (const AccessibleRef& window : searched) {
    if (!window || Clock::now() >= deadline) continue;
    if (keptFocused && kept->window == addressOf(window.get())) {
      return Focused{accessibleAt(kept->field), keptRole, std::nullopt};
    }
    if (AccessibleRef field = searchAndKeep(application, window.get(), toolkit, deadline)) {
      return Focused{std::move(field), std::nullopt, std::nullopt};
    }
  }
  return {};
}

}  // namespace platform::atspi
