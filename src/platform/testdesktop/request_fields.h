// Reading and checking the fields of control requests. A request that fails a
// check throws BadRequest before its handler changes anything.
//
// Threads: pure functions; any thread.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/json.h"

namespace platform::testdesktop {

struct BadRequest : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The member name of request; throws when it is absent.
const Json& requiredField(const Json& request, const char* name);
bool hasField(const Json& request, const char* name);

bool booleanValue(const Json& value, const char* what);
std::string stringValue(const Json& value, const char* what);
// An integer in [min, max]; fractions are refused.
std::int64_t integerValue(const Json& value, const char* what, std::int64_t min, std::int64_t max);
// A 64-bit flag word: any integer from 0 to 2^64-1.
std::uint64_t flagWordValue(const Json& value, const char* what);
// Any finite number.
double numberValue(const Json& value, const char* what);

}  // namespace platform::testdesktop
