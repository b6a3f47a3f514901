// Control requests that change the scripted world.
#include "platform/testdesktop/request_fields.h"
#include "platform/testdesktop/request_handlers.h"
#include "platform/testdesktop/world.h"
#include "platform/text_encoding.h"

namespace platform::testdesktop {
namespace {

std::optional<std::string> optionalString(const Json& object, const char* name) {
  if (!hasField(object, name) || object[name].is_null()) return std::nullopt;
  return stringValue(object[name], name);
}

std::string elementId(const Json& value, const char* what) {
  std::string id = stringValue(value, what);
  if (id.empty() || id == kSystemId || id == kApplicationId || id == kWindowId) {
    throw BadRequest(std::string(what) + " must be a non-empty id other than system, app, window");
  }
  return id;
}

std::optional<RunningApplication> application(const Json& app) {
  if (app.is_null()) return std::nullopt;
  if (!app.is_object()) throw BadRequest("app must be an object or null");
  RunningApplication running;
  running.processIdentifier =
      static_cast<pid_t>(integerValue(requiredField(app, "pid"), "pid", 1, INT32_MAX));
  running.localizedName = optionalString(app, "name");
  running.bundleIdentifier = optionalString(app, "bundle_id");
  return running;
}

std::variant<std::monostate, std::u16string, double> elementValue(const Json& value) {
  if (value.is_null()) return std::monostate{};
  if (value.is_string()) return utf8ToUtf16(value.get<std::string>());
  return numberValue(value, "value");
}

Selection selection(const Json& value) {
  Selection result;
  if (value.is_null()) return result;
  if (value == "bad") {
    result.kind = Selection::Kind::notRange;
    return result;
  }
  if (!value.is_array() || value.size() != 2) {
    throw BadRequest("selection must be [location,length], null or \"bad\"");
  }
  result.kind = Selection::Kind::range;
  result.range.location = integerValue(value[0], "selection location", 0, INT64_MAX);
  result.range.length = integerValue(value[1], "selection length", 0, INT64_MAX);
  return result;
}

}  // namespace

Json handleFront(const Json& request) {
  auto front = application(requiredField(request, "app"));
  changeWorld([&](World& world) { world.front = std::move(front); });
  return Json::object();
}

Json handleWindow(const Json& request) {
  std::optional<WindowState> window;
  if (hasField(request, "title")) {
    const std::optional<std::string> title = optionalString(request, "title");
    window = WindowState{title ? std::optional(utf8ToUtf16(*title)) : std::nullopt};
  } else if (!requiredField(request, "window").is_null()) {
    throw BadRequest("window must be null; give a title for a window");
  }
  changeWorld([&](World& world) { world.window = std::move(window); });
  return Json::object();
}

Json handleFocus(const Json& request) {
  const Json& element = requiredField(request, "element");
  std::optional<std::string> focus;
  if (!element.is_null()) focus = elementId(element, "element");
  changeWorld([&](World& world) { world.focus = std::move(focus); });
  return Json::object();
}

Json handleElement(const Json& request) {
  const std::string id = elementId(requiredField(request, "id"), "id");
  std::optional<std::optional<std::u16string>> subrole;
  if (hasField(request, "subrole")) {
    const auto text = optionalString(request, "subrole");
    subrole.emplace(text ? std::optional(utf8ToUtf16(*text)) : std::nullopt);
  }
  std::optional<std::variant<std::monostate, std::u16string, double>> value;
  if (hasField(request, "value")) value = elementValue(request["value"]);
  std::optional<Selection> range;
  if (hasField(request, "selection")) range = selection(request["selection"]);
  changeWorld([&](World& world) {
    ElementState& element = world.elements[id];
    if (subrole) element.subrole = *subrole;
    if (value) element.value = *value;
    if (range) element.selection = *range;
  });
  return Json::object();
}

Json handleError(const Json& request) {
  const std::string id = stringValue(requiredField(request, "id"), "id");
  const std::string attribute = stringValue(requiredField(request, "attribute"), "attribute");
  const auto code = static_cast<AxError>(
      integerValue(requiredField(request, "code"), "code", INT32_MIN, INT32_MAX));
  if (id.empty() || attribute.empty()) throw BadRequest("id and attribute must not be empty");
  changeWorld([&](World& world) {
    if (code == kAxErrorSuccess) {
      world.faults.erase({id, attribute});
    } else {
      world.faults[{id, attribute}] = code;
    }
  });
  return Json::object();
}

}  // namespace platform::testdesktop
