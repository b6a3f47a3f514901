// json over arbitrary values: always one line of compact JSON that reads
// back as the same value, or "null" exactly when some text (a string or a
// member name) is not valid UTF-8.
#include <unicode/ustring.h>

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

bool isValidUtf8(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  UChar buffer[1];
  int32_t length = 0;
  u_strFromUTF8(buffer, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  return status != U_INVALID_CHAR_FOUND && status != U_ILLEGAL_CHAR_FOUND;
}

// Bytes of the input up to a length given by its first byte.
std::string bytes(FuzzInput& input) {
  std::string out(input.byte() % 24, '\0');
  for (char& c : out) c = static_cast<char>(input.byte());
  return out;
}

// A value built from the input; valid turns false once a text is not UTF-8.
Json value(FuzzInput& input, int depth, bool& valid) {
  switch (input.byte() % 7) {
    case 0: {
      std::string text = bytes(input);
      valid = valid && isValidUtf8(text);
      return text;
    }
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
        list.push_back(value(input, depth + 1, valid));
      }
      return list;
    }
    default: {
      Json map = Json::object();
      const int count = input.byte() % 5;
      for (int index = 0; index < count && depth < kMaxDepth; ++index) {
        std::string name = bytes(input);
        valid = valid && isValidUtf8(name);
        map[name] = value(input, depth + 1, valid);
      }
      return map;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  bool valid = true;
  Json top = value(input, 0, valid);
  // The payloads are maps and lists.
  if (!top.is_object() && !top.is_array()) top = Json::array({std::move(top)});

  const std::string text = json(top);
  for (const char c : text) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20);
  if (!valid) {
    FUZZ_CHECK(text == "null");
    return 0;
  }
  FUZZ_CHECK(isValidUtf8(text));
  const Json back = Json::parse(text, nullptr, false);
  FUZZ_CHECK(!back.is_discarded());
  FUZZ_CHECK(back == top);
  return 0;
}
