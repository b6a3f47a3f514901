#include "platform/atspi/rich_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::atspi::TextTree;

TextTree leaf(std::u16string text, bool block = false) {
  return TextTree{std::move(text), block, {}};
}
TextTree block(std::u16string text, std::vector<TextTree> embedded = {}) {
  return TextTree{std::move(text), true, std::move(embedded)};
}
TextTree inlineNode(std::u16string text, std::vector<TextTree> embedded = {}) {
  return TextTree{std::move(text), false, std::move(embedded)};
}

// A web editor: two paragraphs, the second with a link, a list of two items,
// and a last paragraph; the container holds one U+FFFC per block.
TextTree editor() {
  return inlineNode(u"\uFFFC\uFFFC\uFFFC\uFFFC",
                    {block(u"First."), block(u"Go \uFFFC now", {inlineNode(u"a link")}),
                     block(u"\uFFFC\uFFFC", {block(u"one"), block(u"two")}), block(u"Last.")});
}

struct FlattenCase {
  const char* name;
  TextTree tree;
  std::u16string expected;
};

class Flatten : public testing::TestWithParam<FlattenCase> {};

TEST_P(Flatten, PutsEachElementsTextInPlaceOfItsCharacter) {
  EXPECT_EQ(platform::atspi::flatten(GetParam().tree), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, Flatten,
    testing::Values(
        FlattenCase{"PlainText", leaf(u"no objects"), u"no objects"},
        FlattenCase{"Editor", editor(), u"First.\nGo a link now\none\ntwo\nLast."},
        FlattenCase{"InlineLinkNoBreaks", inlineNode(u"a \uFFFC b", {inlineNode(u"x")}), u"a x b"},
        FlattenCase{"BlockAmidText", inlineNode(u"ab\uFFFCcd", {block(u"P")}), u"ab\nP\ncd"},
        FlattenCase{"EmptyBlocksKeepOneBreakEach",
                    inlineNode(u"\uFFFC\uFFFC\uFFFC", {block(u"a"), block(u""), block(u"b")}),
                    u"a\n\nb"},
        FlattenCase{"LineBreakInsideABlockIsKept",
                    inlineNode(u"\uFFFC\uFFFC", {block(u"a\n"), block(u"b")}), u"a\n\nb"},
        FlattenCase{"NestedBlocksShareTheirBreak",
                    inlineNode(u"x\uFFFCy", {block(u"\uFFFC", {block(u"\uFFFC", {block(u"z")})})}),
                    u"x\nz\ny"},
        FlattenCase{"MissingElementsStandForNothing", inlineNode(u"x\uFFFCy\uFFFC", {block(u"P")}),
                    u"x\nP\ny"},
        FlattenCase{"SurrogatePairsUntouched", inlineNode(u"\uFFFC", {block(u"a\U0001F44Db")}),
                    u"a\U0001F44Db"}),
    [](const testing::TestParamInfo<FlattenCase>& info) { return info.param.name; });

struct OffsetCase {
  const char* name;
  std::vector<std::int64_t> path;
  std::int64_t expected;
};

class FlatOffset : public testing::TestWithParam<OffsetCase> {};

// In "First.\nGo a link now\none\ntwo\nLast.": "Go" starts at 7, "a link" at
// 10, " now" at 16, "one" at 21, "two" at 25, "Last." at 29; the end is 34.
TEST_P(FlatOffset, MapsAPositionInTheTreeIntoTheFlatText) {
  EXPECT_EQ(platform::atspi::flatOffset(editor(), GetParam().path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Positions, FlatOffset,
                         testing::Values(OffsetCase{"StartOfFirstParagraph", {0, 0}, 0},
                                         OffsetCase{"EndOfFirstParagraphBeforeTheBreak", {0, 6}, 6},
                                         OffsetCase{"InSecondParagraph", {1, 1}, 8},
                                         OffsetCase{"OnLinkCharacterIsItsStart", {1, 3}, 10},
                                         OffsetCase{"InsideTheLink", {1, 3, 2}, 12},
                                         OffsetCase{"AfterTheLink", {1, 4}, 16},
                                         OffsetCase{"SecondListItem", {2, 1, 2}, 27},
                                         OffsetCase{"ContainerOffsetOnlyIsTheBlocksStart", {3}, 29},
                                         OffsetCase{"EndOfContainer", {4}, 34},
                                         OffsetCase{"PastTheEndIsClamped", {9}, 34},
                                         OffsetCase{"PastTheEndOfAParagraphIsItsEnd", {0, 99}, 6},
                                         OffsetCase{"NegativeIsTheStart", {-3}, 0},
                                         OffsetCase{"EmptyPathIsTheStart", {}, 0}),
                         [](const testing::TestParamInfo<OffsetCase>& info) {
                           return info.param.name;
                         });

}  // namespace
