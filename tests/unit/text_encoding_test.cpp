#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SanitizeCase {
  const char* name;
  std::string bytes;
  std::string expected;
};

const std::string kReplacement = "\xEF\xBF\xBD";

class SanitizeUtf8Table : public testing::TestWithParam<SanitizeCase> {};

TEST_P(SanitizeUtf8Table, ReplacesEachMaximalIllFormedSubpart) {
  EXPECT_EQ(platform::sanitizeUtf8(GetParam().bytes), GetParam().expected);
}

TEST_P(SanitizeUtf8Table, WellFormedExactlyWhenNothingIsReplaced) {
  EXPECT_EQ(platform::isWellFormedUtf8(GetParam().bytes), GetParam().bytes == GetParam().expected);
}

// ASCII is taken eight bytes at a time: a flaw is found wherever it falls
// among them, and a character may straddle two such blocks.
TEST(TextEncoding, WellFormedAtEveryOffsetOfALongerText) {
  for (std::size_t at = 0; at <= 20; ++at) {
    SCOPED_TRACE(at);
    std::string text(20, 'a');
    EXPECT_FALSE(platform::isWellFormedUtf8(std::string(text).insert(at, "\x80")));
    EXPECT_FALSE(platform::isWellFormedUtf8(std::string(text).insert(at, "\xE2\x82")));
    EXPECT_TRUE(platform::isWellFormedUtf8(std::string(text).insert(at, "\xF0\x9F\x98\x80")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    TextEncoding, SanitizeUtf8Table,
    testing::Values(SanitizeCase{"empty", "", ""},
                    SanitizeCase{"ascii", "spell 1 {}", "spell 1 {}"},
                    SanitizeCase{"nulKept", std::string("x\0y", 3), std::string("x\0y", 3)},
                    SanitizeCase{"wellFormedMultiByte", "caf\xC3\xA9 \xF0\x9F\x98\x80",
                                 "caf\xC3\xA9 \xF0\x9F\x98\x80"},
                    SanitizeCase{"loneContinuation", "a\x80z", "a" + kReplacement + "z"},
                    SanitizeCase{"truncatedAtTheEnd", "a\xE2\x82", "a" + kReplacement},
                    SanitizeCase{"truncatedInTheMiddle", "\xE2\x82z\xC3\xA9",
                                 kReplacement + "z\xC3\xA9"},
                    SanitizeCase{"overlongIsTwoSubparts", "\xC0\x80", kReplacement + kReplacement},
                    SanitizeCase{"surrogateIsThreeSubparts", "\xED\xA0\x80",
                                 kReplacement + kReplacement + kReplacement},
                    SanitizeCase{"validAfterInvalid", "\xFF\xC3\xA9\xFF",
                                 kReplacement + "\xC3\xA9" + kReplacement}),
    [](const testing::TestParamInfo<SanitizeCase>& info) { return info.param.name; });

}  // namespace
