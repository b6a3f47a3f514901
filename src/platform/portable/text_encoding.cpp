#include "platform/text_encoding.h"

#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// Whether the eight bytes at data are all ASCII.
bool eightAscii(const uint8_t* data) {
  std::uint64_t word;
  std::memcpy(&word, data, sizeof word);
  return (word & 0x8080808080808080U) == 0;
}

}  // namespace

bool isWellFormedUtf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  int32_t index = 0;
  while (index < length) {
    // Most text is ASCII: eight bytes at a time.
    if (length - index >= 8 && eightAscii(data + index)) {
      index += 8;
      continue;
    }
    if (data[index] < 0x80) {
      ++index;
      continue;
    }
    UChar32 c;
    U8_NEXT(data, index, length, c);
    if (c < 0) return false;
  }
  return true;
}

std::string sanitizeUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  int32_t index = 0;
  int32_t validFrom = 0;  // well-formed bytes from here on are copied in one piece
  while (index < length) {
    if (data[index] < 0x80) {
      ++index;
      continue;
    }
    const int32_t start = index;
    UChar32 c;
    // U8_NEXT stops after the maximal ill-formed subpart and yields a negative value.
    U8_NEXT(data, index, length, c);
    if (c < 0) {
      out.append(bytes.substr(validFrom, start - validFrom));
      out.append("\xEF\xBF\xBD");
      validFrom = index;
    }
  }
  out.append(bytes.substr(validFrom));
  return out;
}

std::u16string utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  utf8ToUtf16(utf8, out);
  return out;
}

void utf8ToUtf16(std::string_view utf8, std::u16string& out) {
  out.clear();
  out.reserve(utf8.size());
  const auto* data = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  int32_t index = 0;
  while (index < length) {
    UChar32 c;
    U8_NEXT_OR_FFFD(data, index, length, c);
    if (U_IS_BMP(c)) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      out.push_back(U16_LEAD(c));
      out.push_back(U16_TRAIL(c));
    }
  }
}

std::string utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  const auto length = static_cast<int32_t>(utf16.size());
  int32_t index = 0;
  while (index < length) {
    UChar32 c;
    U16_NEXT_OR_FFFD(utf16.data(), index, length, c);
    char buffer[U8_MAX_LENGTH];
    int32_t size = 0;
    U8_APPEND_UNSAFE(buffer, size, c);
    out.append(buffer, size);
  }
  return out;
}

}  // namespace platform
