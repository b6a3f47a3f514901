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
