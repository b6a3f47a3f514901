// Accessibility elements of other applications and their attributes.
//
// Threads: any thread or queue may call these; calls from several threads may
// overlap. Every reference returned here is owned by the caller and released
// by its unique pointer. Text positions and lengths are UTF-16 code units.
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// An element or a copied attribute value.
struct AxObject;

struct AxRelease {
  void operator()(AxObject* object) const;
};
using AxRef = std::unique_ptr<AxObject, AxRelease>;

using AxError = std::int32_t;
inline constexpr AxError kAxErrorSuccess = 0;
inline constexpr AxError kAxErrorAttributeUnsupported = -25205;
inline constexpr AxError kAxErrorNoValue = -25212;

// What kind of object a reference denotes.
enum class AxType {
  element,
  text,
  number,
  boolean,
  wrappedValue,  // a range, point, size or rectangle
  other,
};

struct AxRange {
  std::int64_t location = 0;
  std::int64_t length = 0;
};

AxRef axCreateSystemWide();
AxRef axCreateApplication(pid_t pid);
// Bounds how long queries to element wait for its application; on the
// system-wide element it sets the default for every element.
AxError axSetMessagingTimeout(const AxObject* element, double seconds);
AxError axSetAttributeBool(const AxObject* element, const char* attribute, bool value);
// On success value holds the attribute's value, which may be empty.
AxError axCopyAttributeValue(const AxObject* element, const char* attribute, AxRef& value);

AxType axTypeOf(const AxObject* object);
// The text of an object of type text.
std::u16string axText(const AxObject* object);
// Unwraps a wrapped value holding a range; false for anything else.
bool axValueGetRange(const AxObject* object, AxRange& range);
// Whether two element references denote the same element.
bool axEqual(const AxObject* first, const AxObject* second);

}  // namespace platform
