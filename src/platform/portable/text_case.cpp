#include "platform/text_case.h"

#include <unicode/ustring.h>

#include <algorithm>

namespace platform {

namespace {

// "" is ICU's root locale; a null locale would mean the process's default.
constexpr const char* rootLocale = "";

int32_t lowerCaseInto(std::u16string_view text, std::u16string& out, UErrorCode& status) {
  return u_strToLower(out.data(), static_cast<int32_t>(out.size()), text.data(),
                      static_cast<int32_t>(text.size()), rootLocale, &status);
}

}  // namespace

void lowerCase(std::u16string_view text, std::u16string& out) {
  // Within ASCII the full mapping is A-Z to a-z, whatever the locale.
  if (std::ranges::all_of(text, [](char16_t unit) { return unit < 0x80; })) {
    out.assign(text);
    for (char16_t& unit : out) {
      if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit + (u'a' - u'A'));
    }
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

}  // namespace platform
