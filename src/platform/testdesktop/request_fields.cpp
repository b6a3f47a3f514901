#include "platform/testdesktop/request_fields.h"

#include <cmath>
#include <limits>

namespace platform::testdesktop {
namespace {

[[noreturn]] void refuse(const char* what, const char* expected) {
  throw BadRequest(std::string(what) + " must be " + expected);
}

}  // namespace

const Json& requiredField(const Json& request, const char* name) {
  const auto found = request.find(name);
  if (found == request.end()) throw BadRequest(std::string("missing ") + name);
  return *found;
}

bool hasField(const Json& request, const char* name) {
  return request.contains(name);
}

bool booleanValue(const Json& value, const char* what) {
  if (!value.is_boolean()) refuse(what, "a boolean");
  return value.get<bool>();
}

std::string stringValue(const Json& value, const char* what) {
  if (!value.is_string()) refuse(what, "a string");
  return value.get<std::string>();
}

std::int64_t integerValue(const Json& value, const char* what, std::int64_t min, std::int64_t max) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(max) && static_cast<std::int64_t>(number) >= min) {
      return static_cast<std::int64_t>(number);
    }
  } else if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number >= min && number <= max) return number;
  }
  throw BadRequest(std::string(what) + " must be an integer from " + std::to_string(min) + " to " +
                   std::to_string(max));
}

std::uint64_t flagWordValue(const Json& value, const char* what) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(value.get<std::int64_t>());
  }
  refuse(what, "an integer from 0 to 18446744073709551615");
}

double numberValue(const Json& value, const char* what) {
  if (!value.is_number() || !std::isfinite(value.get<double>())) refuse(what, "a finite number");
  return value.get<double>();
}

}  // namespace platform::testdesktop
