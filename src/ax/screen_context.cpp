#include "ax/screen_context.h"

#include <string>

#include "app/constants.h"
#include "ax/focused_element.h"
#include "platform/text_encoding.h"
#include "platform/workspace.h"

using platform::AxRef;
using platform::AxType;
using platform::Json;

namespace {

Json applicationObject(const platform::RunningApplication& application) {
  Json object = Json::object();
  if (application.localizedName) object["name"] = *application.localizedName;
  if (application.bundleIdentifier) object["bundle_id"] = *application.bundleIdentifier;
  return object;
}

// The focused window's title cut to contextTitle units, unless it is empty or
// cannot be read.
std::optional<std::u16string> windowTitle(const platform::AxObject* applicationElement) {
  const AxRef window = attribute(applicationElement, "AXFocusedWindow");
  if (!window || platform::axTypeOf(window.get()) != AxType::element) return std::nullopt;
  const AxRef title = attribute(window.get(), "AXTitle");
  if (!title || platform::axTypeOf(title.get()) != AxType::text) return std::nullopt;
  const std::u16string text = platform::axText(title.get());
  if (text.empty()) return std::nullopt;
  return clip(text, {0, static_cast<std::int64_t>(text.size())}, contextTitle, Keep::start);
}

// Whether the field may be read: its subrole is readable, or plainly absent,
// and is not the secure text field's. An unreadable subrole counts as secure.
bool readableField(const platform::AxObject* element) {
  AxRef subrole;
  const platform::AxError error = platform::axCopyAttributeValue(element, "AXSubrole", subrole);
  if (error == platform::kAxErrorNoValue || error == platform::kAxErrorAttributeUnsupported) {
    return true;
  }
  if (error != platform::kAxErrorSuccess) return false;
  return !subrole || platform::axTypeOf(subrole.get()) != AxType::text ||
         platform::axText(subrole.get()) != u"AXSecureTextField";
}

Json fieldObject(const FieldContext& field) {
  Json object = Json::object();
  object["before"] = platform::utf16ToUtf8(field.before);
  object["selected"] = platform::utf16ToUtf8(field.selected);
  object["after"] = platform::utf16ToUtf8(field.after);
  return object;
}

}  // namespace

std::optional<FieldContext> fieldContext(const platform::AxObject* element) {
  const std::optional<std::u16string> text = fieldText(element);
  if (!text) return std::nullopt;
  const std::optional<platform::AxRange> range = selectedRange(element);
  if (!range) return std::nullopt;
  return aroundCaret(*text, range->location, range->length);
}

Json screenContext() {
  Json snapshot = Json::object();
  const std::optional<platform::RunningApplication> application = platform::frontmostApplication();
  if (!application) return snapshot;
  if (Json app = applicationObject(*application); !app.empty()) snapshot["app"] = std::move(app);

  const AxRef applicationElement = platform::axCreateApplication(application->processIdentifier);
  if (!applicationElement) return snapshot;
  platform::axSetAttributeBool(applicationElement.get(), "AXManualAccessibility", true);
  platform::axSetMessagingTimeout(applicationElement.get(), elementMessagingTimeout);

  if (const std::optional<std::u16string> title = windowTitle(applicationElement.get())) {
    snapshot["window_title"] = platform::utf16ToUtf8(*title);
  }

  const AxRef focused = attribute(applicationElement.get(), "AXFocusedUIElement");
  if (!focused || platform::axTypeOf(focused.get()) != AxType::element) return snapshot;
  platform::axSetMessagingTimeout(focused.get(), elementMessagingTimeout);
  if (!readableField(focused.get())) return snapshot;
  if (const std::optional<FieldContext> field = fieldContext(focused.get())) {
    snapshot["field"] = fieldObject(*field);
  }
  return snapshot;
}
