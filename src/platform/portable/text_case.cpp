#include "platform/text_case.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <limits>

namespace platform {

namespace {

// "" is ICU's root locale; a null locale would mean the process's default.
constexpr const char* rootLocale = "";

bool isAscii(std::u16string_view text) {
  return std::ranges::all_of(text, [](char16_t unit) { return unit < 0x80; });
}

// Within ASCII the full mapping is A-Z to a-z, whatever the locale.
char16_t lowerAscii(char16_t unit) {
  return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
}

int32_t lowerCaseInto(std::u16string_view text, std::u16string& out, UErrorCode& status) {
  return u_strToLower(out.data(), static_cast<int32_t>(out.size()), text.data(),
                      static_cast<int32_t>(text.size()), rootLocale, &status);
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

void lowerCase(std::u16string_view text, std::u16string& out) {
  if (isAscii(text)) {
    out.resize(text.size());
    std::ranges::transform(text, out.begin(), lowerAscii);
    return;
  }
  out.resize(text.size());
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = lowerCaseInto(text, out, status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.resize(length);
    status = U_ZERO_ERROR;
    length = lowerCaseInto(text, out, status);
  }
  if (U_SUCCESS(status)) {
    out.resize(length);
  } else {
    out.assign(text);
  }
}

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
  for (char& byte : out) byte = static_cast<char>(lowerAscii(static_cast<unsigned char>(byte)));
  return out;
}

}  // namespace platform
