// Accessibility on the test desktop: elements of the scripted world and the
// values copied from them. Every reference handed out is its own heap object,
// counted while it lives so that tests can find leaks.
#include "platform/accessibility.h"

#include <atomic>

#include "platform/testdesktop/call_log.h"
#include "platform/testdesktop/request_handlers.h"
#include "platform/testdesktop/world.h"

namespace platform {

struct AxObject {
  AxType type = AxType::other;
  std::string elementId;         // elements
  pid_t pid = 0;                 // application elements
  std::u16string text;           // texts
  double number = 0;             // numbers
  std::optional<AxRange> range;  // wrapped values; empty when not a range
};

namespace {

constexpr AxError kAxErrorIllegalArgument = -25201;
constexpr AxError kAxErrorInvalidUIElement = -25202;
constexpr AxError kAxErrorCannotComplete = -25204;

std::atomic<std::int64_t> liveObjects{0};

AxRef makeObject(AxObject object) {
  liveObjects.fetch_add(1);
  return AxRef(new AxObject(std::move(object)));
}

AxRef makeElement(std::string id, pid_t pid = 0) {
  AxObject object;
  object.type = AxType::element;
  object.elementId = std::move(id);
  object.pid = pid;
  return makeObject(std::move(object));
}

AxRef makeText(std::u16string text) {
  AxObject object;
  object.type = AxType::text;
  object.text = std::move(text);
  return makeObject(std::move(object));
}

AxRef makeNumber(double number) {
  AxObject object;
  object.type = AxType::number;
  object.number = number;
  return makeObject(std::move(object));
}

AxRef makeWrapped(std::optional<AxRange> range) {
  AxObject object;
  object.type = AxType::wrappedValue;
  object.range = range;
  return makeObject(std::move(object));
}

AxError copyFromApplication(const testdesktop::World& world, pid_t pid,
                            const std::string& attribute, AxRef& value) {
  if (!world.front || world.front->processIdentifier != pid) return kAxErrorCannotComplete;
  if (attribute == "AXFocusedUIElement") {
    if (!world.focus) return kAxErrorNoValue;
    value = makeElement(*world.focus);
    return kAxErrorSuccess;
  }
  if (attribute == "AXFocusedWindow") {
    if (!world.window) return kAxErrorNoValue;
    value = makeElement(testdesktop::kWindowId);
    return kAxErrorSuccess;
  }
  return kAxErrorAttributeUnsupported;
}

AxError copyFromWindow(const testdesktop::World& world, const std::string& attribute,
                       AxRef& value) {
  if (!world.window) return kAxErrorInvalidUIElement;
  if (attribute != "AXTitle") return kAxErrorAttributeUnsupported;
  if (!world.window->title) return kAxErrorNoValue;
  value = makeText(*world.window->title);
  return kAxErrorSuccess;
}

AxError copyFromElement(const testdesktop::World& world, const std::string& id,
                        const std::string& attribute, AxRef& value) {
  static const testdesktop::ElementState noState;
  const auto found = world.elements.find(id);
  const testdesktop::ElementState& element =
      found != world.elements.end() ? found->second : noState;
  if (attribute == "AXSubrole") {
    if (!element.subrole) return kAxErrorNoValue;
    value = makeText(*element.subrole);
    return kAxErrorSuccess;
  }
  if (attribute == "AXValue") {
    if (const auto* text = std::get_if<std::u16string>(&element.value)) {
      value = makeText(*text);
    } else if (const auto* number = std::get_if<double>(&element.value)) {
      value = makeNumber(*number);
    } else {
      return kAxErrorNoValue;
    }
    return kAxErrorSuccess;
  }
  if (attribute == "AXSelectedTextRange") {
    using Kind = testdesktop::Selection::Kind;
    if (element.selection.kind == Kind::absent) return kAxErrorNoValue;
    value = makeWrapped(element.selection.kind == Kind::range
                            ? std::optional<AxRange>(element.selection.range)
                            : std::nullopt);
    return kAxErrorSuccess;
  }
  return kAxErrorAttributeUnsupported;
}

AxError copyFromWorld(const testdesktop::World& world, const AxObject& element,
                      const std::string& attribute, AxRef& value) {
  const auto fault = world.faults.find({element.elementId, attribute});
  if (fault != world.faults.end()) return fault->second;
  if (element.elementId == testdesktop::kSystemId) return kAxErrorAttributeUnsupported;
  if (element.elementId == testdesktop::kApplicationId) {
    return copyFromApplication(world, element.pid, attribute, value);
  }
  if (element.elementId == testdesktop::kWindowId) return copyFromWindow(world, attribute, value);
  return copyFromElement(world, element.elementId, attribute, value);
}

AxError copyAttribute(const AxObject& element, const std::string& attribute, AxRef& value) {
  AxError error = kAxErrorSuccess;
  testdesktop::readWorld([&](const testdesktop::World& world) {
    error = copyFromWorld(world, element, attribute, value);
  });
  return error;
}

}  // namespace

void AxRelease::operator()(AxObject* object) const {
  if (object == nullptr) return;
  liveObjects.fetch_sub(1);
  delete object;
}

AxRef axCreateSystemWide() {
  return makeElement(testdesktop::kSystemId);
}

AxRef axCreateApplication(pid_t pid) {
  return makeElement(testdesktop::kApplicationId, pid);
}

AxError axSetMessagingTimeout(const AxObject* element, double seconds) {
  if (element == nullptr || element->type != AxType::element) return kAxErrorIllegalArgument;
  testdesktop::logTimeoutCall(element->elementId, seconds);
  return kAxErrorSuccess;
}

AxError axSetAttributeBool(const AxObject* element, const char* attribute, bool) {
  if (element == nullptr || element->type != AxType::element) return kAxErrorIllegalArgument;
  testdesktop::logSetCall(element->elementId, attribute);
  return kAxErrorSuccess;
}

AxError axCopyAttributeValue(const AxObject* element, const char* attribute, AxRef& value) {
  value.reset();
  if (element == nullptr || element->type != AxType::element) return kAxErrorIllegalArgument;
  testdesktop::logCopyCall(element->elementId, attribute);
  return copyAttribute(*element, attribute, value);
}

AxType axTypeOf(const AxObject* object) {
  return object != nullptr ? object->type : AxType::other;
}

std::u16string axText(const AxObject* object) {
  return object != nullptr && object->type == AxType::text ? object->text : std::u16string();
}

bool axValueGetRange(const AxObject* object, AxRange& range) {
  if (object == nullptr || object->type != AxType::wrappedValue || !object->range) return false;
  range = *object->range;
  return true;
}

bool axEqual(const AxObject* first, const AxObject* second) {
  return first != nullptr && second != nullptr && first->type == AxType::element &&
         second->type == AxType::element && first->elementId == second->elementId &&
         first->pid == second->pid;
}

namespace testdesktop {

Json handleLive(const Json&) {
  return Json{{"objects", liveObjects.load()}};
}

}  // namespace testdesktop
}  // namespace platform
