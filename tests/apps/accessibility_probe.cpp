#include "accessibility_probe.h"

#include <atspi/atspi.h>
#include <gio/gio.h>

#include <cstdint>
#include <memory>
#include <utility>

namespace {

// Elements kept as a walk's pending work; enough for a browser's or an office
// suite's whole window, and a bound on a tree that never ends.
constexpr int kMaxElements = 20000;

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using Ref = std::unique_ptr<T, Unref>;

struct FreeError {
  void operator()(GError* error) const { g_error_free(error); }
};

struct FreeString {
  void operator()(gchar* text) const { g_free(text); }
};

struct UnrefVariant {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};

// Whether a call succeeded; frees its error either way.
bool succeeded(GError* error) {
  const std::unique_ptr<GError, FreeError> owned(error);
  return error == nullptr;
}

std::optional<std::string> textOf(AtspiAccessible* element) {
  GError* error = nullptr;
  const AtspiRole role = atspi_accessible_get_role(element, &error);
  if (!succeeded(error) || role == ATSPI_ROLE_PASSWORD_TEXT) return std::nullopt;
  const Ref<AtspiText> text(atspi_accessible_get_text_iface(element));
  if (!text) return std::nullopt;
  const gint count = atspi_text_get_character_count(text.get(), &error);
  if (!succeeded(error)) return std::nullopt;
  const std::unique_ptr<gchar, FreeString> value(atspi_text_get_text(text.get(), 0, count, &error));
  if (!succeeded(error) || !value) return std::nullopt;
  return std::string(value.get());
}

}  // namespace

AccessibilityProbe::AccessibilityProbe() {
  // atspi_init answers 1 when an earlier call already did the work.
  const int status = atspi_init();
  ready_ = status == 0 || status == 1;
  // A test's reads may wait for a busy application, a second at most.
  atspi_set_timeout(1000, 1000);
}

std::optional<bool> AccessibilityProbe::busEnabled() {
  GError* error = nullptr;
  const Ref<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  if (!succeeded(error) || !bus) return std::nullopt;
  const std::unique_ptr<GVariant, UnrefVariant> reply(g_dbus_connection_call_sync(
      bus.get(), "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.a11y.Status", "IsEnabled"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error));
  if (!succeeded(error) || !reply) return std::nullopt;
  GVariant* boxed = nullptr;
  g_variant_get(reply.get(), "(v)", &boxed);
  const std::unique_ptr<GVariant, UnrefVariant> value(boxed);
  if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN)) return std::nullopt;
  return g_variant_get_boolean(value.get()) != FALSE;
}

void AccessibilityProbe::walk(pid_t pid, const std::function<bool(AtspiAccessible*)>& visit) {
  if (!ready_) return;
  const Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
  if (!desktop) return;
  GError* error = nullptr;
  const gint applications = atspi_accessible_get_child_count(desktop.get(), &error);
  if (!succeeded(error)) return;
  std::vector<Ref<AtspiAccessible>> pending;
  for (gint index = 0; index < applications; ++index) {
    Ref<AtspiAccessible> application(
        atspi_accessible_get_child_at_index(desktop.get(), index, &error));
    if (!succeeded(error) || !application) continue;
    const guint applicationPid = atspi_accessible_get_process_id(application.get(), &error);
    if (succeeded(error) && static_cast<pid_t>(applicationPid) == pid) {
      pending.push_back(std::move(application));
    }
  }
  int walked = 0;
  while (!pending.empty() && walked++ < kMaxElements) {
    const Ref<AtspiAccessible> element = std::move(pending.back());
    pending.pop_back();
    if (!visit(element.get())) return;
    // Menus and tool bars hold no field; LibreOffice's hold most of its
    // elements, and walking them keeps it from its input for seconds.
    const AtspiRole role = atspi_accessible_get_role(element.get(), &error);
    if (!succeeded(error) || role == ATSPI_ROLE_MENU_BAR || role == ATSPI_ROLE_MENU ||
        role == ATSPI_ROLE_POPUP_MENU || role == ATSPI_ROLE_TOOL_BAR) {
      continue;
    }
    const gint children = atspi_accessible_get_child_count(element.get(), &error);
    if (!succeeded(error)) continue;
    // Pushed last to first, so that the walk visits them in order.
    for (gint index = children - 1; index >= 0; --index) {
      Ref<AtspiAccessible> child(atspi_accessible_get_child_at_index(element.get(), index, &error));
      if (succeeded(error) && child) pending.push_back(std::move(child));
    }
  }
}

std::vector<std::string> AccessibilityProbe::texts(pid_t pid) {
  std::vector<std::string> found;
  walk(pid, [&](AtspiAccessible* element) {
    if (auto text = textOf(element)) found.push_back(std::move(*text));
    return true;
  });
  return found;
}

bool AccessibilityProbe::anyTextHolds(pid_t pid, const std::string& needle) {
  for (const std::string& text : texts(pid)) {
    if (text.find(needle) != std::string::npos) return true;
  }
  return false;
}

std::vector<std::string> AccessibilityProbe::selections(pid_t pid) {
  std::vector<std::string> found;
  walk(pid, [&](AtspiAccessible* element) {
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(element, &error);
    if (!succeeded(error) || role == ATSPI_ROLE_PASSWORD_TEXT) return true;
    const Ref<AtspiText> text(atspi_accessible_get_text_iface(element));
    if (!text) return true;
    const gint count = atspi_text_get_n_selections(text.get(), &error);
    for (gint index = 0; succeeded(error) && index < count; ++index) {
      AtspiRange* range = atspi_text_get_selection(text.get(), index, &error);
      if (!succeeded(error) || range == nullptr) break;
      const std::unique_ptr<gchar, FreeString> selected(
          atspi_text_get_text(text.get(), range->start_offset, range->end_offset, &error));
      g_free(range);
      if (succeeded(error) && selected) found.emplace_back(selected.get());
    }
    return true;
  });
  return found;
}

bool AccessibilityProbe::findFocusedText(pid_t pid) {
  focused_.reset();
  walk(pid, [&](AtspiAccessible* element) {
    const Ref<AtspiStateSet> states(atspi_accessible_get_state_set(element));
    if (!states || !atspi_state_set_contains(states.get(), ATSPI_STATE_FOCUSED)) return true;
    const Ref<AtspiText> text(atspi_accessible_get_text_iface(element));
    if (!text) return true;
    focused_.reset(ATSPI_ACCESSIBLE(g_object_ref(element)), Unref());
    return false;
  });
  return focused_ != nullptr;
}

bool AccessibilityProbe::askFocusedState() {
  return askKeptState().has_value();
}

bool AccessibilityProbe::askFocused(FocusedCall which) {
  if (!focused_) return false;
  DBusConnection* bus = atspi_get_a11y_bus();
  const AtspiObject* object = ATSPI_OBJECT(focused_.get());
  if (bus == nullptr || object->app == nullptr) return false;
  struct Method {
    const char* interface;
    const char* name;
  };
  static constexpr Method kMethods[] = {
      {"org.a11y.atspi.Text", "GetNSelections"},
      {"org.a11y.atspi.Text", "GetSelection"},
      {"org.a11y.atspi.Text", "GetText"},
      {"org.freedesktop.DBus.Properties", "Get"},
      {"org.a11y.atspi.Accessible", "GetChildren"},
      {"org.freedesktop.DBus.Properties", "Get"},
      {"org.a11y.atspi.Accessible", "GetChildAtIndex"},
  };
  const Method& method = kMethods[static_cast<int>(which)];
  const std::unique_ptr<DBusMessage, void (*)(DBusMessage*)> call(
      dbus_message_new_method_call(object->app->bus_name, object->path, method.interface,
                                   method.name),
      dbus_message_unref);
  if (!call) return false;
  const dbus_int32_t first = 0;
  const dbus_int32_t end = -1;
  const char* text = "org.a11y.atspi.Text";
  const char* caret = "CaretOffset";
  const char* accessible = "org.a11y.atspi.Accessible";
  const char* childCount = "ChildCount";
  bool built = true;
  switch (which) {
    case FocusedCall::selection:
    case FocusedCall::firstChild:
      built = dbus_message_append_args(call.get(), DBUS_TYPE_INT32, &first, DBUS_TYPE_INVALID);
      break;
    case FocusedCall::text:
      built = dbus_message_append_args(call.get(), DBUS_TYPE_INT32, &first, DBUS_TYPE_INT32, &end,
                                       DBUS_TYPE_INVALID);
      break;
    case FocusedCall::caret:
      built = dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &text, DBUS_TYPE_STRING,
                                       &caret, DBUS_TYPE_INVALID);
      break;
    case FocusedCall::childCount:
      built = dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &accessible, DBUS_TYPE_STRING,
                                       &childCount, DBUS_TYPE_INVALID);
      break;
    default:
      break;
  }
  if (!built) return false;
  const std::unique_ptr<DBusMessage, void (*)(DBusMessage*)> reply(
      dbus_connection_send_with_reply_and_block(bus, call.get(), 1000, nullptr),
      dbus_message_unref);
  return reply != nullptr && dbus_message_get_type(reply.get()) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
}

bool AccessibilityProbe::keptIsFocused() {
  const auto state = askKeptState();
  return state && (*state & (1u << ATSPI_STATE_FOCUSED)) != 0;
}

std::optional<std::uint32_t> AccessibilityProbe::askKeptState() {
  if (!focused_) return std::nullopt;
  DBusConnection* bus = atspi_get_a11y_bus();
  const AtspiObject* object = ATSPI_OBJECT(focused_.get());
  if (bus == nullptr || object->app == nullptr) return std::nullopt;
  const std::unique_ptr<DBusMessage, void (*)(DBusMessage*)> call(
      dbus_message_new_method_call(object->app->bus_name, object->path, "org.a11y.atspi.Accessible",
                                   "GetState"),
      dbus_message_unref);
  if (!call) return std::nullopt;
  const std::unique_ptr<DBusMessage, void (*)(DBusMessage*)> reply(
      dbus_connection_send_with_reply_and_block(bus, call.get(), 1000, nullptr),
      dbus_message_unref);
  if (reply == nullptr || dbus_message_get_type(reply.get()) != DBUS_MESSAGE_TYPE_METHOD_RETURN) {
    return std::nullopt;
  }
  // The reply is an array of two 32-bit words of state bits.
  DBusMessageIter iter, words;
  if (!dbus_message_iter_init(reply.get(), &iter) ||
      dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY) {
    return std::nullopt;
  }
  dbus_message_iter_recurse(&iter, &words);
  dbus_uint32_t first = 0;
  if (dbus_message_iter_get_arg_type(&words) != DBUS_TYPE_UINT32) return std::nullopt;
  dbus_message_iter_get_basic(&words, &first);
  return first;
}

std::optional<AccessibilityProbe::Caret> AccessibilityProbe::caretOfKept() {
  if (!focused_) return std::nullopt;
  const Ref<AtspiText> text(atspi_accessible_get_text_iface(focused_.get()));
  if (!text) return std::nullopt;
  GError* error = nullptr;
  Caret caret;
  caret.offset = atspi_text_get_caret_offset(text.get(), &error);
  if (!succeeded(error)) return std::nullopt;
  caret.selections = atspi_text_get_n_selections(text.get(), &error);
  if (!succeeded(error)) return std::nullopt;
  auto value = textOf(focused_.get());
  if (!value) return std::nullopt;
  caret.text = std::move(*value);
  return caret;
}

std::optional<AccessibilityProbe::Caret> AccessibilityProbe::focusedCaret(pid_t pid) {
  if (keptIsFocused()) {
    if (auto caret = caretOfKept()) return caret;
  }
  if (!findFocusedText(pid)) return std::nullopt;
  return caretOfKept();
}
