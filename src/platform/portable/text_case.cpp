#include "platform/text_case.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>

#include <limits>

namespace platform {

namespace {

// "" is ICU's root locale; a null locale would mean the process's default.
constexpr const char* rootLocale = "";

// Within ASCII the full mapping is A-Z to a-z, whatever the locale.
char lowerAscii(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A')) : byte;
}

// ICU's lengths are 32-bit; a longer text stays as it is, as for any text
// ICU cannot map.
void lowerCaseUtf8WithIcu(std::string_view text, std::string& out) {
  out.clear();
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    out.assign(text);
    return;
  }
  const auto length = static_cast<int32_t>(text.size());
  icu::StringByteSink<std::string> sink(&out, length);
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower(rootLocale, 0, icu::StringPiece(text.data(), length), sink, nullptr,
                            status);
  if (U_FAILURE(status)) out.assign(text);
}

}  // namespace

std::string_view lowerCaseUtf8(std::string_view text, std::string& out) {
  // One pass without an early exit, which the compiler vectorises: most words
  // are ASCII and already lower case, and need no copy at all.
  unsigned char anyHighBit = 0;
  bool anyCapital = false;
  for (const char byte : text) {
    anyHighBit |= static_cast<unsigned char>(byte);
    anyCapital |= byte >= 'A' && byte <= 'Z';
  }
  if (anyHighBit >= 0x80) {
    lowerCaseUtf8WithIcu(text, out);
    return out;
  }
  if (!anyCapital) return text;
  out.assign(text);
  for (char& byte : out) byte = lowerAscii(byte);
  return out;
}

}  // namespace platform
