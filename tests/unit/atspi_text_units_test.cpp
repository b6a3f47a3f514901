#include "platform/atspi/text_units.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::atspi::TextUnit;

// "a", a thumbs-up (U+1F44D, two UTF-16 units), "e" with a combining acute
// accent, "b": 5 code points, 6 UTF-16 units.
const std::string kMixed = "a\U0001F44De\u0301b";
// "a", thumbs-up, "b", thumbs-up, "c": 5 code points, 7 UTF-16 units.
const std::string kTwoEmoji = "a\U0001F44Db\U0001F44Dc";

struct UnitCase {
  const char* name;
  std::string text;
  std::int64_t characterCount;
  TextUnit expected;
};

class UnitOf : public testing::TestWithParam<UnitCase> {};

TEST_P(UnitOf, TellsTheToolkitsUnitFromItsCount) {
  EXPECT_EQ(platform::atspi::unitOf(GetParam().characterCount, GetParam().text),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, UnitOf,
    testing::Values(UnitCase{"GtkCountsCodePoints", kMixed, 5, TextUnit::codePoint},
                    UnitCase{"QtCountsUtf16Units", kTwoEmoji, 7, TextUnit::utf16},
                    UnitCase{"NoAstralCharacterBothAgree", "caf\u00e9 \u4e2d", 6,
                             TextUnit::codePoint},
                    UnitCase{"AsciiOnlyNeedsNoConversion", "plain text", 10, TextUnit::utf16},
                    UnitCase{"EmptyText", "", 0, TextUnit::utf16},
                    UnitCase{"CountOfAChangedTextIsCodePoints", kMixed, 8, TextUnit::codePoint}),
    [](const testing::TestParamInfo<UnitCase>& info) { return info.param.name; });

struct CountCase {
  const char* name;
  std::string text;
  std::int64_t characterCount;
  bool expected;
};

class CountMatches : public testing::TestWithParam<CountCase> {};

TEST_P(CountMatches, OnlyALengthOfTheTextInEitherUnit) {
  EXPECT_EQ(platform::atspi::countMatches(GetParam().characterCount, GetParam().text),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, CountMatches,
    testing::Values(CountCase{"Ascii", "$ ls\n", 5, true}, CountCase{"CodePoints", kMixed, 5, true},
                    CountCase{"Utf16Units", kMixed, 6, true},
                    CountCase{"Bytes", kMixed, static_cast<std::int64_t>(kMixed.size()), false},
                    CountCase{"PaddedGridOfTwoRows", "$ ls\n$ \n", 2 * 80, false},
                    CountCase{"EmptyText", "", 0, true}),
    [](const testing::TestParamInfo<CountCase>& info) { return info.param.name; });

struct OffsetCase {
  const char* name;
  std::string text;
  std::int64_t offset;
  TextUnit unit;
  std::int64_t expected;
};

class ToUtf16 : public testing::TestWithParam<OffsetCase> {};

TEST_P(ToUtf16, ConvertsAnOffset) {
  EXPECT_EQ(platform::atspi::toUtf16(GetParam().text, GetParam().offset, GetParam().unit),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, ToUtf16,
    testing::Values(OffsetCase{"StartStays", kMixed, 0, TextUnit::codePoint, 0},
                    OffsetCase{"BeforeTheEmoji", kMixed, 1, TextUnit::codePoint, 1},
                    OffsetCase{"AfterTheEmojiCountsTwoUnits", kMixed, 2, TextUnit::codePoint, 3},
                    OffsetCase{"CombiningMarkIsOneUnit", kMixed, 4, TextUnit::codePoint, 5},
                    OffsetCase{"EndOfText", kMixed, 5, TextUnit::codePoint, 6},
                    OffsetCase{"PastTheEndKeepsItsDistance", kMixed, 7, TextUnit::codePoint, 8},
                    OffsetCase{"NegativeStays", kMixed, -1, TextUnit::codePoint, -1},
                    OffsetCase{"TwoAndThreeByteCharactersAreOneUnit", "\u00e9\u4e2dx", 2,
                               TextUnit::codePoint, 2},
                    OffsetCase{"Utf16OffsetsStayAsTheyAre", kTwoEmoji, 3, TextUnit::utf16, 3},
                    OffsetCase{"AfterTwoEmoji", kTwoEmoji, 4, TextUnit::codePoint, 6}),
    [](const testing::TestParamInfo<OffsetCase>& info) { return info.param.name; });

TEST(LengthsOf, CountsCodePointsAndUtf16Units) {
  const platform::atspi::TextLengths lengths = platform::atspi::lengthsOf(kTwoEmoji);
  EXPECT_EQ(lengths.codePoints, 5);
  EXPECT_EQ(lengths.utf16, 7);
}

}  // namespace
