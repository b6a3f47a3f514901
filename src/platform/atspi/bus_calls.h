// Calls to applications on the accessibility bus that libatspi has no
// function for, or that cost less sent together: every call of a batch goes
// out before the first reply is awaited, so a batch waits about one round
// trip however many calls it holds.
//
// Threads: the backend thread only, apart from busCalls (any thread).
#pragma once

#include <dbus/dbus.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/atspi/backend.h"

namespace platform::atspi {

struct BusMessageRelease {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using BusMessage = std::unique_ptr<DBusMessage, BusMessageRelease>;

// Where an element lives: its application's bus name and its object path.
struct Address {
  std::string busName;
  std::string path;
  friend bool operator==(const Address&, const Address&) = default;
};

Address addressOf(AtspiAccessible* accessible);
// libatspi's object for the element at address.
AccessibleRef accessibleAt(const Address& address);

// An AT-SPI state set as the bus carries it: bit n is state n.
using States = std::uint64_t;
inline bool holds(States states, AtspiStateType state) {
  return ((states >> static_cast<unsigned>(state)) & 1U) != 0;
}

// One call per address, all sent together; an entry is empty where the
// application answered with an error or not before deadline.
std::vector<std::optional<States>> statesOf(AtspiAccessible* application,
                                            const std::vector<Address>& elements,
                                            Clock::time_point deadline);
// The states of elements and the role of one more element, in one batch.
struct StatesAndRole {
  std::vector<std::optional<States>> states;
  std::optional<AtspiRole> role;
};
StatesAndRole statesAndRoleOf(AtspiAccessible* application, const std::vector<Address>& elements,
                              const Address& roleOf, Clock::time_point deadline);
std::vector<std::optional<std::vector<Address>>> childListsOf(AtspiAccessible* application,
                                                              const std::vector<Address>& elements,
                                                              Clock::time_point deadline);
// Whether each element offers the Text interface.
std::vector<std::optional<bool>> textInterfacesOf(AtspiAccessible* application,
                                                  const std::vector<Address>& elements,
                                                  Clock::time_point deadline);
// The element embedded at each link index of each element's text
// (Hypertext.GetLink, then Hyperlink.GetObject 0): two batches.
std::vector<std::optional<Address>> embeddedAt(
    AtspiAccessible* application, const std::vector<std::pair<Address, std::int32_t>>& links,
    Clock::time_point deadline);

// Each element's caret offset (Text.CaretOffset) and first selection
// (Text.GetSelection 0, start and end), in the toolkit's unit.
std::vector<std::optional<std::int32_t>> caretsOf(AtspiAccessible* application,
                                                  const std::vector<Address>& elements,
                                                  Clock::time_point deadline);
std::vector<std::optional<std::pair<std::int32_t, std::int32_t>>> selectionsOf(
    AtspiAccessible* application, const std::vector<Address>& elements, Clock::time_point deadline);

// Calls of different kinds to one application, sent together by send: one
// round trip. Each ask gives the index of its reply, which is empty where the
// application answered with an error or not before deadline.
class CallBatch {
 public:
  std::size_t askRole(const Address& element);
  std::size_t askChildren(const Address& element);
  // The ChildCount property, and GetChildAtIndex.
  std::size_t askChildCount(const Address& element);
  std::size_t askChildAt(const Address& element, std::int32_t index);
  // The whole text (GetText from 0 to -1).
  std::size_t askText(const Address& element);
  std::size_t askCaret(const Address& element);
  std::size_t askSelection(const Address& element);
  // Hypertext.GetLink of a link index, and Hyperlink.GetObject 0 of what it gives.
  std::size_t askLink(const Address& element, std::int32_t index);
  std::size_t askLinkObject(const Address& hyperlink);
  bool empty() const { return calls_.empty(); }

  void send(AtspiAccessible* application, Clock::time_point deadline);

  std::optional<AtspiRole> role(std::size_t reply) const;
  std::optional<std::vector<Address>> children(std::size_t reply) const;
  std::optional<std::string> text(std::size_t reply) const;
  // A caret offset or a child count.
  std::optional<std::int32_t> number(std::size_t reply) const;
  std::optional<std::pair<std::int32_t, std::int32_t>> selection(std::size_t reply) const;
  // A child's, a link's or a link object's address.
  std::optional<Address> address(std::size_t reply) const;

 private:
  std::size_t add(BusMessage call);
  std::vector<BusMessage> calls_;
  std::vector<BusMessage> replies_;
};

// What a text field holds, read in one batch: its character count, its whole
// text, its first selection and its caret, in the toolkit's unit. GTK 4
// answers GetText from 0 to -1 with nothing, so it is asked up to the largest
// offset there, which it clamps to its end. A part is empty where the
// application answered with an error or not before deadline.
struct FieldReading {
  std::optional<std::int32_t> characterCount;
  std::optional<std::string> text;
  std::optional<std::pair<std::int32_t, std::int32_t>> selection;
  std::optional<std::int32_t> caret;
};
FieldReading fieldReadingOf(AtspiAccessible* element, Clock::time_point deadline);

// A field found before, checked in one batch: its window's states, its own
// states and role and, when asked, what it holds (asked only of a field whose
// role is known not to be a password's).
enum class WithReading { no, yes };
struct FieldCheck {
  std::optional<States> window;
  std::optional<States> field;
  std::optional<AtspiRole> role;
  std::optional<FieldReading> reading;
};
FieldCheck fieldCheckOf(AtspiAccessible* application, const Address& window, const Address& field,
                        WithReading withReading, Clock::time_point deadline);

// What an application's cache of its elements (org.a11y.atspi.Cache, which
// GTK 4 fills with the elements it has exposed) says of one element.
struct CachedElement {
  Address address;
  Address parent;
  std::int32_t indexInParent = -1;
  bool text = false;  // offers the Text interface
  States states = 0;
};
// Every element in the application's cache; empty where it keeps none.
std::optional<std::vector<CachedElement>> cachedElements(AtspiAccessible* application,
                                                         Clock::time_point deadline);

// Asks the accessibility bus to tell applications that an assistive
// technology is listening (org.a11y.Status.IsEnabled), when it does not say so
// yet. Any thread; bounded by timeoutMs.
void enableAccessibility(int timeoutMs);

// Calls made to applications since the process started: each libatspi call
// the backend makes and each call sent here. Any thread.
std::int64_t busCalls();
void countBusCalls(std::int64_t calls);

}  // namespace platform::atspi
