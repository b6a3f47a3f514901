#include "ax/focused_element.h"

#include "platform/workspace.h"

using platform::AxRef;
using platform::AxType;

AxRef attribute(const platform::AxObject* element, const char* name) {
  AxRef value;
  if (platform::axCopyAttributeValue(element, name, value) != platform::kAxErrorSuccess) return {};
  return value;
}

AxRef focusedElement() {
  const std::optional<platform::RunningApplication> application = platform::frontmostApplication();
  if (!application) return {};
  const AxRef applicationElement = platform::axCreateApplication(application->processIdentifier);
  if (!applicationElement) return {};
  AxRef focused = attribute(applicationElement.get(), "AXFocusedUIElement");
  if (!focused || platform::axTypeOf(focused.get()) != AxType::element) return {};
  return focused;
}

std::optional<std::u16string> fieldText(const platform::AxObject* element) {
  const AxRef value = attribute(element, "AXValue");
  if (!value || platform::axTypeOf(value.get()) != AxType::text) return std::nullopt;
  return platform::axText(value.get());
}

std::optional<platform::AxRange> selectedRange(const platform::AxObject* element) {
  const AxRef value = attribute(element, "AXSelectedTextRange");
  if (!value || platform::axTypeOf(value.get()) != AxType::wrappedValue) return std::nullopt;
  platform::AxRange range;
  if (!platform::axValueGetRange(value.get(), range)) return std::nullopt;
  return range;
}

std::optional<std::int64_t> caret(const platform::AxObject* element) {
  const std::optional<platform::AxRange> range = selectedRange(element);
  if (!range) return std::nullopt;
  std::int64_t offset = 0;
  // A range whose end does not fit is no range.
  if (__builtin_add_overflow(range->location, range->length, &offset)) return std::nullopt;
  return offset;
}
