#include "platform/text_case.h"

#include <unicode/ustring.h>

#include <algorithm>

#include "platform/text_encoding.h"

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

void lowerCaseUtf8(std::string_view text, std::u16string& out) {
  out.resize(text.size());
  for (std::size_t index = 0; index < text.size(); ++index) {
    const auto unit = static_cast<unsigned char>(text[index]);
    if (unit >= 0x80) {
      lowerCase(utf8ToUtf16(text), out);
      return;
    }
    out[index] = lowerAscii(unit);
  }
}

}  // namespace platform
