// json over arbitrary values: always one line of compact JSON that reads
// back as the same value, or "null" exactly when some text (a string or a
// member name) is not valid UTF-8.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/output.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "platform/json.h"

namespace {

using platform::Json;

constexpr int kMaxDepth = 16;

// Bytes of the input up to a length given by its first byte.
std::string bytes(FuzzInput& input) {
  std::string out(input.byte() % 24, '\0');
  for (char& c : out) c = static_cast<char>(input.byte());
  return out;
}

// Whether every string and member name in value is valid UTF-8.
bool allTextValid(const Json& value) {
  if (value.is_string()) return isValidUtf8(value.get_ref<const std::string&>());
  if (value.is_array()) {
    return std::all_of(value.begin(), value.end(),
                       [](const Json& item) { return allTextValid(item); });
  }
  if (value.is_object()) {
    for (const auto& [name, item] : value.items()) {
      if (!isValidUtf8(name) || !allTextValid(item)) return false;
    }
  }
  return true;
}

// A value built from the input; a member name given twice keeps the later
// value.
Json value(FuzzInput& input, int depth) {
  switch (input.byte() % 7) {
    case 0:
      return bytes(input);
    case 1:
      return input.integer();
    case 2:
      return static_cast<std::uint64_t>(input.integer());
    case 3: {
      const std::int64_t bits = input.integer();
      double number;
      std::memcpy(&number, &bits, sizeof number);
      return std::isfinite(number) ? number : 0.5;
    }
    case 4:
      return input.byte() % 2 == 0;
    case 5: {
      Json list = Json::array();
      const int count = input.byte() % 5;
      for (int index = 0; index < count && depth < kMaxDepth; ++index) {
        list.push_back(value(input, depth + 1));
      }
      return list;
    }
    default: {
      Json map = Json::object();
      const int count = input.byte() % 5;
      for (int index = 0; index < count && depth < kMaxDepth; ++index) {
        const std::string name = bytes(input);
        map[name] = value(input, depth + 1);
      }
      return map;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  Json top = value(input, 0);
  // The payloads are maps and lists.
  if (!top.is_object() && !top.is_array()) top = Json::array({std::move(top)});

  const std::string text = json(top);
  for (const char c : text) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20);
  if (!allTextValid(top)) {
    FUZZ_CHECK(text == "null");
    return 0;
  }
  FUZZ_CHECK(isValidUtf8(text));
  const Json back = Json::parse(text, nullptr, false);
  FUZZ_CHECK(!back.is_discarded());
  FUZZ_CHECK(back == top);
  return 0;
}
