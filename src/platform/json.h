// The JSON reader and writer. Pure functions; any thread.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Objects keep their members in insertion order.
using Json = nlohmann::ordered_json;

// One standard JSON document whose top level is an array or an object; empty
// for anything else, including an empty text.
std::optional<Json> parseJsonDocument(std::string_view utf8);
// Compact JSON text with members in insertion order; empty when the value
// holds text that is not valid UTF-8.
std::optional<std::string> writeJson(const Json& value);

}  // namespace platform
