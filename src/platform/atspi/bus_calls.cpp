// Batches of D-Bus calls on the connection libatspi keeps to an application,
// and the switch that tells applications an assistive technology listens.
//
// Threads: the batches on the backend thread only (they share libatspi's
// connection, which dispatches there); enableAccessibility on any thread,
// with a connection of its own; the call counter is atomic.
#include "platform/atspi/bus_calls.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace platform::atspi {

namespace {

std::atomic<std::int64_t> callCount{0};

using Message = BusMessage;

struct PendingRelease {
  void operator()(DBusPendingCall* pending) const { dbus_pending_call_unref(pending); }
};

struct ConnectionRelease {
  void operator()(DBusConnection* connection) const {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
};

class BusError {
 public:
  BusError() { dbus_error_init(&error_); }
  BusError(const BusError&) = delete;
  BusError& operator=(const BusError&) = delete;
  ~BusError() { dbus_error_free(&error_); }
  DBusError* get() { return &error_; }

 private:
  DBusError error_;
};

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kText = "org.a11y.atspi.Text";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

DBusConnection* connectionOf(AtspiAccessible* accessible) {
  const AtspiApplication* app = ATSPI_OBJECT(accessible)->app;
  return app != nullptr ? app->bus : nullptr;
}

Message methodCall(const Address& address, const char* interface, const char* method) {
  return Message(dbus_message_new_method_call(address.busName.c_str(), address.path.c_str(),
                                              interface, method));
}

// Sends every call, then collects the replies; a reply that is an error or
// has not come by deadline stays null.
std::vector<Message> callAll(DBusConnection* connection, const std::vector<Message>& calls,
                             Clock::time_point deadline) {
  std::vector<Message> replies(calls.size());
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (connection == nullptr || left <= 0) return replies;
  std::vector<std::unique_ptr<DBusPendingCall, PendingRelease>> pending(calls.size());
  std::int64_t sent = 0;
  for (std::size_t index = 0; index < calls.size(); ++index) {
    DBusPendingCall* call = nullptr;
    if (calls[index] &&
        dbus_connection_send_with_reply(connection, calls[index].get(), &call,
                                        static_cast<int>(left)) &&
        call != nullptr) {
      pending[index].reset(call);
      ++sent;
    }
  }
  countBusCalls(sent);
  // Waits for the replies by reading and dispatching until the deadline
  // itself: dbus_pending_call_block overran a 0.1 s timeout by 0.8 s on a
  // stopped application, which held every later request up as long.
  const auto allCompleted = [&] {
    return std::all_of(pending.begin(), pending.end(), [](const auto& call) {
      return !call || dbus_pending_call_get_completed(call.get());
    });
  };
  while (!allCompleted()) {
    const auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (remaining <= 0 ||
        !dbus_connection_read_write_dispatch(connection, static_cast<int>(remaining))) {
      break;
    }
  }
  for (std::size_t index = 0; index < calls.size(); ++index) {
    if (!pending[index]) continue;
    if (!dbus_pending_call_get_completed(pending[index].get())) {
      dbus_pending_call_cancel(pending[index].get());
      continue;
    }
    Message reply(dbus_pending_call_steal_reply(pending[index].get()));
    if (reply && dbus_message_get_type(reply.get()) == DBUS_MESSAGE_TYPE_METHOD_RETURN) {
      replies[index] = std::move(reply);
    }
  }
  return replies;
}

bool readAddress(DBusMessageIter& iter, Address& address) {
  if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRUCT) return false;
  DBusMessageIter fields;
  dbus_message_iter_recurse(&iter, &fields);
  const char* busName = nullptr;
  const char* path = nullptr;
  if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_STRING) return false;
  dbus_message_iter_get_basic(&fields, &busName);
  dbus_message_iter_next(&fields);
  if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_OBJECT_PATH) return false;
  dbus_message_iter_get_basic(&fields, &path);
  address = Address{busName, path};
  return true;
}

std::optional<States> readStates(DBusMessageIter& iter) {
  if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY) return std::nullopt;
  DBusMessageIter words;
  dbus_message_iter_recurse(&iter, &words);
  States states = 0;
  for (unsigned shift = 0; shift < 64 && dbus_message_iter_get_arg_type(&words) == DBUS_TYPE_UINT32;
       shift += 32) {
    dbus_uint32_t word = 0;
    dbus_message_iter_get_basic(&words, &word);
    states |= static_cast<States>(word) << shift;
    dbus_message_iter_next(&words);
  }
  return states;
}

std::optional<std::vector<Address>> readAddresses(DBusMessageIter& iter) {
  if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY) return std::nullopt;
  DBusMessageIter items;
  dbus_message_iter_recurse(&iter, &items);
  std::vector<Address> addresses;
  for (Address address; readAddress(items, address); dbus_message_iter_next(&items)) {
    addresses.push_back(std::move(address));
  }
  return addresses;
}

std::optional<bool> readHasText(DBusMessageIter& iter) {
  if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY) return std::nullopt;
  DBusMessageIter names;
  dbus_message_iter_recurse(&iter, &names);
  for (; dbus_message_iter_get_arg_type(&names) == DBUS_TYPE_STRING;
       dbus_message_iter_next(&names)) {
    const char* name = nullptr;
    dbus_message_iter_get_basic(&names, &name);
    if (std::string_view(name) == kText) return true;
  }
  return false;
}

std::optional<AtspiRole> readRole(DBusMessageIter& iter) {
  if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_UINT32) return std::nullopt;
  dbus_uint32_t role = 0;
  dbus_message_iter_get_basic(&iter, &role);
  return static_cast<AtspiRole>(role);
}

std::optional<std::string> readString(DBusMessageIter& iter) {
  if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRING) return std::nullopt;
  const char* text = nullptr;
  dbus_message_iter_get_basic(&iter, &text);
  return std::string(text);
}

// A property's value: a variant that holds an int32.
std::optional<std::int32_t> readIntProperty(DBusMessageIter& iter) {
  if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_VARIANT) return std::nullopt;
  DBusMessageIter value;
  dbus_message_iter_recurse(&iter, &value);
  if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_INT32) return std::nullopt;
  dbus_int32_t number = 0;
  dbus_message_iter_get_basic(&value, &number);
  return number;
}

std::optional<std::pair<std::int32_t, std::int32_t>> readBounds(DBusMessageIter& iter) {
  dbus_int32_t bounds[2] = {0, 0};
  for (dbus_int32_t& bound : bounds) {
    if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_INT32) return std::nullopt;
    dbus_message_iter_get_basic(&iter, &bound);
    dbus_message_iter_next(&iter);
  }
  return std::pair<std::int32_t, std::int32_t>(bounds[0], bounds[1]);
}

void askWholeText(DBusMessage* call) {
  const dbus_int32_t start = 0;
  const dbus_int32_t end = -1;
  dbus_message_append_args(call, DBUS_TYPE_INT32, &start, DBUS_TYPE_INT32, &end, DBUS_TYPE_INVALID);
}

// A method's one int32 argument.
void appendInt(DBusMessage* call, dbus_int32_t value) {
  dbus_message_append_args(call, DBUS_TYPE_INT32, &value, DBUS_TYPE_INVALID);
}

void askFirstSelection(DBusMessage* call) {
  appendInt(call, 0);
}

// Properties.Get of one property of an interface.
void askProperty(DBusMessage* call, const char* interface, const char* property) {
  dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                           DBUS_TYPE_INVALID);
}

void askCaretOffset(DBusMessage* call) {
  askProperty(call, kText, "CaretOffset");
}

void askCharacterCount(DBusMessage* call) {
  askProperty(call, kText, "CharacterCount");
}

// The reply at index, read; empty where there is none.
template <typename T>
std::optional<T> parsed(const std::vector<Message>& replies, std::size_t index,
                        std::optional<T> (*read)(DBusMessageIter&)) {
  DBusMessageIter iter;
  if (index >= replies.size() || !replies[index] ||
      !dbus_message_iter_init(replies[index].get(), &iter)) {
    return std::nullopt;
  }
  return read(iter);
}

template <typename T>
std::vector<std::optional<T>> batch(AtspiAccessible* application,
                                    const std::vector<Address>& elements, const char* interface,
                                    const char* method, Clock::time_point deadline,
                                    std::optional<T> (*parse)(DBusMessageIter&),
                                    void (*arguments)(DBusMessage*) = nullptr) {
  std::vector<Message> calls;
  calls.reserve(elements.size());
  for (const Address& element : elements) {
    calls.push_back(methodCall(element, interface, method));
    if (arguments != nullptr && calls.back()) arguments(calls.back().get());
  }
  const std::vector<Message> replies = callAll(connectionOf(application), calls, deadline);
  std::vector<std::optional<T>> results(elements.size());
  for (std::size_t index = 0; index < replies.size(); ++index) {
    DBusMessageIter iter;
    if (replies[index] && dbus_message_iter_init(replies[index].get(), &iter)) {
      results[index] = parse(iter);
    }
  }
  return results;
}

}  // namespace

Address addressOf(AtspiAccessible* accessible) {
  const AtspiObject* object = ATSPI_OBJECT(accessible);
  return Address{
      object->app != nullptr && object->app->bus_name != nullptr ? object->app->bus_name : "",
      object->path != nullptr ? object->path : ""};
}

}  // namespace platform::atspi

// libatspi's own constructor of the object for a bus name and path: exported,
// though not in its headers. It returns a new reference.
extern "C" AtspiAccessible* _atspi_ref_accessible(const char* app, const char* path);

namespace platform::atspi {

AccessibleRef accessibleAt(const Address& address) {
  return adopt(_atspi_ref_accessible(address.busName.c_str(), address.path.c_str()));
}

std::vector<std::optional<States>> statesOf(AtspiAccessible* application,
                                            const std::vector<Address>& elements,
                                            Clock::time_point deadline) {
  return batch<States>(application, elements, kAccessible, "GetState", deadline, readStates);
}

StatesAndRole statesAndRoleOf(AtspiAccessible* application, const std::vector<Address>& elements,
                              const Address& roleOf, Clock::time_point deadline) {
  std::vector<Message> calls;
  for (const Address& element : elements)
    calls.push_back(methodCall(element, kAccessible, "GetState"));
  calls.push_back(methodCall(roleOf, kAccessible, "GetRole"));
  const std::vector<Message> replies = callAll(connectionOf(application), calls, deadline);
  StatesAndRole result;
  for (std::size_t index = 0; index < replies.size(); ++index) {
    DBusMessageIter iter;
    const bool answered = replies[index] && dbus_message_iter_init(replies[index].get(), &iter);
    if (index < elements.size()) {
      result.states.push_back(answered ? readStates(iter) : std::nullopt);
    } else if (answered) {
      result.role = readRole(iter);
    }
  }
  return result;
}

std::vector<std::optional<std::vector<Address>>> childListsOf(AtspiAccessible* application,
                                                              const std::vector<Address>& elements,
                                                              Clock::time_point deadline) {
  return batch<std::vector<Address>>(application, elements, kAccessible, "GetChildren", deadline,
                                     readAddresses);
}

std::vector<std::optional<bool>> textInterfacesOf(AtspiAccessible* application,
                                                  const std::vector<Address>& elements,
                                                  Clock::time_point deadline) {
  return batch<bool>(application, elements, kAccessible, "GetInterfaces", deadline, readHasText);
}

std::size_t CallBatch::add(BusMessage call) {
  calls_.push_back(std::move(call));
  return calls_.size() - 1;
}

std::size_t CallBatch::askRole(const Address& element) {
  return add(methodCall(element, kAccessible, "GetRole"));
}

std::size_t CallBatch::askChildren(const Address& element) {
  return add(methodCall(element, kAccessible, "GetChildren"));
}

std::size_t CallBatch::askChildCount(const Address& element) {
  Message call = methodCall(element, kProperties, "Get");
  if (call) askProperty(call.get(), kAccessible, "ChildCount");
  return add(std::move(call));
}

std::size_t CallBatch::askChildAt(const Address& element, std::int32_t index) {
  Message call = methodCall(element, kAccessible, "GetChildAtIndex");
  if (call) appendInt(call.get(), index);
  return add(std::move(call));
}

std::size_t CallBatch::askText(const Address& element) {
  Message call = methodCall(element, kText, "GetText");
  if (call) askWholeText(call.get());
  return add(std::move(call));
}

std::size_t CallBatch::askCaret(const Address& element) {
  Message call = methodCall(element, kProperties, "Get");
  if (call) askCaretOffset(call.get());
  return add(std::move(call));
}

std::size_t CallBatch::askSelection(const Address& element) {
  Message call = methodCall(element, kText, "GetSelection");
  if (call) askFirstSelection(call.get());
  return add(std::move(call));
}

std::size_t CallBatch::askLink(const Address& element, std::int32_t index) {
  Message call = methodCall(element, "org.a11y.atspi.Hypertext", "GetLink");
  if (call) appendInt(call.get(), index);
  return add(std::move(call));
}

std::size_t CallBatch::askLinkObject(const Address& hyperlink) {
  Message call = methodCall(hyperlink, "org.a11y.atspi.Hyperlink", "GetObject");
  if (call) appendInt(call.get(), 0);
  return add(std::move(call));
}

void CallBatch::send(AtspiAccessible* application, Clock::time_point deadline) {
  replies_ = callAll(connectionOf(application), calls_, deadline);
}

std::optional<AtspiRole> CallBatch::role(std::size_t reply) const {
  return parsed(replies_, reply, readRole);
}

std::optional<std::vector<Address>> CallBatch::children(std::size_t reply) const {
  return parsed(replies_, reply, readAddresses);
}

std::optional<std::string> CallBatch::text(std::size_t reply) const {
  return parsed(replies_, reply, readString);
}

std::optional<std::int32_t> CallBatch::number(std::size_t reply) const {
  return parsed(replies_, reply, readIntProperty);
}

std::optional<std::pair<std::int32_t, std::int32_t>> CallBatch::selection(std::size_t reply) const {
  return parsed(replies_, reply, readBounds);
}

std::optional<Address> CallBatch::address(std::size_t reply) const {
  return parsed(
      replies_, reply, +[](DBusMessageIter& iter) -> std::optional<Address> {
        Address address;
        if (!readAddress(iter, address)) return std::nullopt;
        return address;
      });
}

std::vector<std::optional<Address>> embeddedAt(
    AtspiAccessible* application, const std::vector<std::pair<Address, std::int32_t>>& links,
    Clock::time_point deadline) {
  CallBatch hyperlinks;
  std::vector<std::size_t> linkReplies;
  for (const auto& [element, index] : links)
    linkReplies.push_back(hyperlinks.askLink(element, index));
  hyperlinks.send(application, deadline);
  CallBatch objects;
  std::vector<std::pair<std::size_t, std::size_t>> asked;  // link, reply
  for (std::size_t link = 0; link < links.size(); ++link) {
    if (const std::optional<Address> hyperlink = hyperlinks.address(linkReplies[link])) {
      asked.emplace_back(link, objects.askLinkObject(*hyperlink));
    }
  }
  objects.send(application, deadline);
  std::vector<std::optional<Address>> results(links.size());
  for (const auto& [link, reply] : asked) results[link] = objects.address(reply);
  return results;
}

std::vector<std::optional<std::int32_t>> caretsOf(AtspiAccessible* application,
                                                  const std::vector<Address>& elements,
                                                  Clock::time_point deadline) {
  return batch<std::int32_t>(application, elements, kProperties, "Get", deadline, readIntProperty,
                             askCaretOffset);
}

std::vector<std::optional<std::pair<std::int32_t, std::int32_t>>> selectionsOf(
    AtspiAccessible* application, const std::vector<Address>& elements,
    Clock::time_point deadline) {
  return batch<std::pair<std::int32_t, std::int32_t>>(application, elements, kText, "GetSelection",
                                                      deadline, readBounds, askFirstSelection);
}

namespace {

// GTK 4 names itself "GTK" (GTK 3 "gtk"); libatspi keeps the name once asked.
bool answersWholeTextWithNothing(AtspiAccessible* element) {
  const AtspiApplication* app = ATSPI_OBJECT(element)->app;
  return app != nullptr && app->toolkit_name != nullptr &&
         std::string_view(app->toolkit_name) == "GTK";
}

void askTextUpToLargest(DBusMessage* call) {
  const dbus_int32_t start = 0;
  const dbus_int32_t end = std::numeric_limits<dbus_int32_t>::max();
  dbus_message_append_args(call, DBUS_TYPE_INT32, &start, DBUS_TYPE_INT32, &end, DBUS_TYPE_INVALID);
}

// Appends the four calls of a field's reading; false where one could not be made.
bool appendFieldReading(AtspiAccessible* element, const Address& address,
                        std::vector<Message>& calls) {
  const std::size_t first = calls.size();
  calls.push_back(methodCall(address, kProperties, "Get"));
  calls.push_back(methodCall(address, kText, "GetText"));
  calls.push_back(methodCall(address, kText, "GetSelection"));
  calls.push_back(methodCall(address, kProperties, "Get"));
  for (std::size_t index = first; index < calls.size(); ++index) {
    if (!calls[index]) return false;
  }
  askCharacterCount(calls[first].get());
  if (answersWholeTextWithNothing(element)) {
    askTextUpToLargest(calls[first + 1].get());
  } else {
    askWholeText(calls[first + 1].get());
  }
  askFirstSelection(calls[first + 2].get());
  askCaretOffset(calls[first + 3].get());
  return true;
}

FieldReading parseFieldReading(const std::vector<Message>& replies, std::size_t first) {
  return FieldReading{
      parsed(replies, first, readIntProperty), parsed(replies, first + 1, readString),
      parsed(replies, first + 2, readBounds), parsed(replies, first + 3, readIntProperty)};
}

}  // namespace

FieldReading fieldReadingOf(AtspiAccessible* element, Clock::time_point deadline) {
  std::vector<Message> calls;
  if (!appendFieldReading(element, addressOf(element), calls)) return {};
  return parseFieldReading(callAll(connectionOf(element), calls, deadline), 0);
}

FieldCheck fieldCheckOf(AtspiAccessible* application, const Address& window, const Address& field,
                        WithReading withReading, Clock::time_point deadline) {
  std::vector<Message> calls;
  calls.push_back(methodCall(window, kAccessible, "GetState"));
  calls.push_back(methodCall(field, kAccessible, "GetState"));
  calls.push_back(methodCall(field, kAccessible, "GetRole"));
  const bool reading =
      withReading == WithReading::yes && appendFieldReading(application, field, calls);
  if (!reading) calls.resize(3);
  const std::vector<Message> replies = callAll(connectionOf(application), calls, deadline);
  FieldCheck check{parsed(replies, 0, readStates), parsed(replies, 1, readStates),
                   parsed(replies, 2, readRole), std::nullopt};
  if (reading) check.reading = parseFieldReading(replies, 3);
  return check;
}

namespace {

// One item of a cache: the element, its application and parent, then either
// its index in the parent and child count (GTK 4) or its children (the older
// layout), its interfaces, name, role, description and states.
std::optional<CachedElement> readCachedElement(DBusMessageIter& item) {
  if (dbus_message_iter_get_arg_type(&item) != DBUS_TYPE_STRUCT) return std::nullopt;
  DBusMessageIter field;
  dbus_message_iter_recurse(&item, &field);
  CachedElement element;
  Address application;
  if (!readAddress(field, element.address) || !dbus_message_iter_next(&field) ||
      !readAddress(field, application) || !dbus_message_iter_next(&field) ||
      !readAddress(field, element.parent) || !dbus_message_iter_next(&field)) {
    return std::nullopt;
  }
  if (dbus_message_iter_get_arg_type(&field) == DBUS_TYPE_INT32) {
    dbus_int32_t index = -1;
    dbus_message_iter_get_basic(&field, &index);
    element.indexInParent = index;
    dbus_message_iter_next(&field);  // the index
    dbus_message_iter_next(&field);  // the child count
  } else {
    dbus_message_iter_next(&field);  // the children
  }
  const std::optional<bool> text = readHasText(field);
  if (!text) return std::nullopt;
  element.text = *text;
  for (int skipped = 0; skipped < 4; ++skipped) {  // interfaces, name, role, description
    if (!dbus_message_iter_next(&field)) return std::nullopt;
  }
  const std::optional<States> states = readStates(field);
  if (!states) return std::nullopt;
  element.states = *states;
  return element;
}

}  // namespace

std::optional<std::vector<CachedElement>> cachedElements(AtspiAccessible* application,
                                                         Clock::time_point deadline) {
  const Address cache{addressOf(application).busName, "/org/a11y/atspi/cache"};
  const std::vector<std::optional<std::vector<CachedElement>>> items =
      batch<std::vector<CachedElement>>(
          application, {cache}, "org.a11y.atspi.Cache", "GetItems", deadline,
          [](DBusMessageIter& iter) -> std::optional<std::vector<CachedElement>> {
            if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY) return std::nullopt;
            DBusMessageIter entries;
            dbus_message_iter_recurse(&iter, &entries);
            std::vector<CachedElement> elements;
            for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_STRUCT;
                 dbus_message_iter_next(&entries)) {
              if (std::optional<CachedElement> element = readCachedElement(entries)) {
                elements.push_back(std::move(*element));
              }
            }
            return elements;
          });
  return items.front();
}

void enableAccessibility(int timeoutMs) {
  // The session bus libatspi finds the accessibility bus through; without one
  // there is nothing to switch.
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || *address == '\0') return;
  BusError error;
  const std::unique_ptr<DBusConnection, ConnectionRelease> session(
      dbus_connection_open_private(address, error.get()));
  if (!session) return;
  dbus_connection_set_exit_on_disconnect(session.get(), FALSE);
  if (!dbus_bus_register(session.get(), error.get())) return;
  const char* status = "org.a11y.Status";
  const char* enabled = "IsEnabled";
  const Message get(dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus",
                                                 "org.freedesktop.DBus.Properties", "Get"));
  if (!get || !dbus_message_append_args(get.get(), DBUS_TYPE_STRING, &status, DBUS_TYPE_STRING,
                                        &enabled, DBUS_TYPE_INVALID)) {
    return;
  }
  const Message reply(
      dbus_connection_send_with_reply_and_block(session.get(), get.get(), timeoutMs, error.get()));
  DBusMessageIter iter;
  if (!reply || !dbus_message_iter_init(reply.get(), &iter) ||
      dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_VARIANT) {
    return;
  }
  DBusMessageIter value;
  dbus_message_iter_recurse(&iter, &value);
  dbus_bool_t on = FALSE;
  if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_BOOLEAN) return;
  dbus_message_iter_get_basic(&value, &on);
  if (on) return;
  const Message set(dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus",
                                                 "org.freedesktop.DBus.Properties", "Set"));
  if (!set) return;
  DBusMessageIter arguments;
  DBusMessageIter variant;
  const dbus_bool_t yes = TRUE;
  dbus_message_iter_init_append(set.get(), &arguments);
  if (!dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &status) ||
      !dbus_message_iter_append_basic(&arguments, DBUS_TYPE_STRING, &enabled) ||
      !dbus_message_iter_open_container(&arguments, DBUS_TYPE_VARIANT, "b", &variant)) {
    return;
  }
  if (!dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &yes) ||
      !dbus_message_iter_close_container(&arguments, &variant)) {
    return;
  }
  const Message done(
      dbus_connection_send_with_reply_and_block(session.get(), set.get(), timeoutMs, error.get()));
}

std::int64_t busCalls() {
  return callCount.load();
}

void countBusCalls(std::int64_t calls) {
  callCount.fetch_add(calls);
}

}  // namespace platform::atspi
