// The scripted spell checker's rule: the first word of UTF-8 text not in the
// list, in UTF-16 units. The table is written in UTF-16 to show the units.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testdesktop/scripted_spelling.h"
#include "platform/text_encoding.h"

namespace {

using platform::TextRange;

struct WordCase {
  const char* name;
  std::u16string text;
  std::vector<std::u16string> known;
  TextRange expected;
};

const TextRange kNone{};

class FirstUnknownWord : public testing::TestWithParam<WordCase> {};

TEST_P(FirstUnknownWord, FindsTheFirstWordNotKnown) {
  const WordCase& test = GetParam();
  std::vector<std::string> known;
  for (const std::u16string& word : test.known) known.push_back(platform::utf16ToUtf8(word));
  const TextRange found =
      platform::testdesktop::firstUnknownWord(platform::utf16ToUtf8(test.text), known);
  EXPECT_EQ(found.location, test.expected.location);
  EXPECT_EQ(found.length, test.expected.length);
}

TEST(TestDesktopSpelling, IllFormedBytesCountOneUnitEach) {
  const TextRange found = platform::testdesktop::firstUnknownWord("\xFF\xC3 x", {"\xFF\xC3"});
  EXPECT_EQ(found.location, 3);
  EXPECT_EQ(found.length, 1);
}

INSTANTIATE_TEST_SUITE_P(
    TestDesktopSpelling, FirstUnknownWord,
    testing::Values(
        WordCase{"emptyText", u"", {}, kNone}, WordCase{"onlySeparators", u" \t\r\n ", {}, kNone},
        WordCase{"everyWordKnown", u"okay color okay", {u"color", u"okay"}, kNone},
        WordCase{"secondWordUnknown", u"color colour", {u"color"}, TextRange{6, 6}},
        WordCase{"leadingSpaces", u"  abc", {}, TextRange{2, 3}},
        WordCase{"tabsAndLineBreaks", u"a\tb\nc\r\nd", {u"a", u"b", u"c"}, TextRange{7, 1}},
        WordCase{"unicodeLineSeparator", u"a\u2028b", {u"a"}, TextRange{2, 1}},
        WordCase{"noBreakSpaceJoins", u"a\u00A0b", {u"a", u"b"}, TextRange{0, 3}},
        WordCase{"punctuationBelongsToTheWord", u"color,", {u"color"}, TextRange{0, 6}},
        WordCase{"caseMatters", u"Color", {u"color"}, TextRange{0, 5}},
        WordCase{"surrogatePairCountsTwo", u"\U0001F600 x", {u"\U0001F600"}, TextRange{3, 1}},
        WordCase{"unknownSurrogatePair", u"x \U0001F600", {u"x"}, TextRange{2, 2}}),
    [](const testing::TestParamInfo<WordCase>& info) { return info.param.name; });

}  // namespace
