#include <gtest/gtest.h>
#include <unicode/locid.h>

#include "platform/text_case.h"
#include "platform/text_encoding.h"

namespace {

struct LowerCaseCase {
  const char* name;
  std::u16string text;
  std::u16string expected;
};

const LowerCaseCase lowerCaseCases[] = {
    {"ASCII", u"Hello WORLD", u"hello world"},
    {"empty", u"", u""},
    {"already lower case", u"colour", u"colour"},
    {"dotted capital I grows by one unit", u"\u0130stanbul", u"i\u0307stanbul"},
    {"dotless I is not used for plain I", u"ISTANBUL", u"istanbul"},
    {"final sigma", u"\u039F\u0394\u039F\u03A3", u"\u03BF\u03B4\u03BF\u03C2"},
    {"capital sharp s", u"STRA\u1E9EE", u"stra\u00DFe"},
    {"supplementary plane (Deseret)", u"\U00010400\U00010401", u"\U00010428\U00010429"},
    {"German umlauts", u"\u00DCBER", u"\u00FCber"},
    {"apostrophes and digits stay", u"DON'T 42\u2019", u"don't 42\u2019"},
};

// The cases are written in UTF-16 for legibility and run as UTF-8.
TEST(SpellLowerCase, FullMappingTable) {
  std::string out = "earlier";
  for (const auto& c : lowerCaseCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::lowerCaseUtf8(platform::utf16ToUtf8(c.text), out),
              platform::utf16ToUtf8(c.expected));
  }
}

TEST(SpellLowerCase, Utf8CopiesIllFormedBytesUnchanged) {
  std::string out;
  EXPECT_EQ(platform::lowerCaseUtf8("A\xFF\xC3\x9C\xC3Z", out), "a\xFF\xC3\xBC\xC3z");
  EXPECT_EQ(platform::lowerCaseUtf8("\xFFx", out), "\xFFx");
}

TEST(SpellLowerCase, Utf8LowerCaseTextIsReturnedWithoutACopy) {
  const std::string text = "colour 42";
  std::string out;
  const std::string_view lowered = platform::lowerCaseUtf8(text, out);
  EXPECT_EQ(lowered.data(), text.data());
  EXPECT_EQ(lowered.size(), text.size());
}

TEST(SpellLowerCase, ReplacesLongerPreviousContent) {
  std::string out = "a previous and much longer text";
  EXPECT_EQ(platform::lowerCaseUtf8("AB", out), "ab");
  out = "a previous and much longer text";
  EXPECT_EQ(platform::lowerCaseUtf8("\xC3\x9C", out), "\xC3\xBC");
}

TEST(SpellLowerCase, IgnoresTheDefaultLocale) {
  const icu::Locale previous = icu::Locale::getDefault();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale("tr"), status);
  ASSERT_TRUE(U_SUCCESS(status));
  std::string out;
  const std::string lowered(platform::lowerCaseUtf8("I\xC4\xB0", out));  // I and U+0130
  icu::Locale::setDefault(previous, status);
  // Turkish rules would give dotless i and a plain i.
  EXPECT_EQ(lowered, "ii\xCC\x87");
}

}  // namespace
