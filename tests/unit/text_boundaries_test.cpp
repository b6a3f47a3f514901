#include "platform/text_boundaries.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace platform {
// Shows ranges in failure messages.
void PrintTo(const UnitRange& range, std::ostream* out) {
  *out << "{" << range.location << "," << range.length << "}";
}
}  // namespace platform

namespace {

using platform::UnitRange;

// Units: 'a' 0, 'b' 1, the emoji's surrogate pair 2..3, 'c' 4.
const std::u16string kEmoji = u"ab\U0001F600c";
// 'x' 0, 'e' 1 with two combining acutes 2..3, 'y' 4.
const std::u16string kCombining = u"xe\u0301\u0301y";
// Three regional indicators: the first two pair up as a flag (0..3), the third
// stands alone (4..5).
const std::u16string kIndicators = u"\U0001F1E9\U0001F1EA\U0001F1EB";
// Man, ZWJ, woman, ZWJ, girl: one family cluster of 8 units, then 'z' 8.
const std::u16string kFamily = u"\U0001F468\u200D\U0001F469\u200D\U0001F467z";
// Conjoining jamo L V T (0..2), then a precomposed LV syllable with a
// trailing T (3..4).
const std::u16string kHangul = u"\u1100\u1161\u11A8\uAC00\u11A8";
// A lone high surrogate, then 'q'.
const std::u16string kLoneSurrogate = u"\xD83Dq";

struct ClusterAtCase {
  const char* name;
  std::u16string text;
  std::int64_t index;
  UnitRange expected;
};

void PrintTo(const ClusterAtCase& c, std::ostream* out) {
  *out << c.name;
}

class ClusterAtTable : public testing::TestWithParam<ClusterAtCase> {};

TEST_P(ClusterAtTable, FindsTheClusterHoldingTheUnit) {
  EXPECT_EQ(platform::clusterAt(GetParam().text, GetParam().index), GetParam().expected);
}

const ClusterAtCase kClusterAtCases[] = {
    {"plainLetter", kEmoji, 1, {1, 1}},
    {"surrogatePairLead", kEmoji, 2, {2, 2}},
    {"surrogatePairTrail", kEmoji, 3, {2, 2}},
    {"letterAfterPair", kEmoji, 4, {4, 1}},
    {"baseOfCombiningSequence", kCombining, 1, {1, 3}},
    {"insideCombiningSequence", kCombining, 3, {1, 3}},
    {"flagPairSecondIndicator", kIndicators, 3, {0, 4}},
    {"unpairedThirdIndicator", kIndicators, 5, {4, 2}},
    {"insideZwjSequence", kFamily, 5, {0, 8}},
    {"afterZwjSequence", kFamily, 8, {8, 1}},
    {"conjoiningJamo", kHangul, 2, {0, 3}},
    {"syllableWithTrailingJamo", kHangul, 4, {3, 2}},
    {"carriageReturnLineFeed", u"a\r\nb", 2, {1, 2}},
    {"loneSurrogate", kLoneSurrogate, 0, {0, 1}},
    {"lastUnit", kEmoji, 4, {4, 1}},
};

INSTANTIATE_TEST_SUITE_P(Clusters, ClusterAtTable, testing::ValuesIn(kClusterAtCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct CoverCase {
  const char* name;
  std::u16string text;
  UnitRange range;
  UnitRange expected;
};

void PrintTo(const CoverCase& c, std::ostream* out) {
  *out << c.name;
}

class ClusterCoverTable : public testing::TestWithParam<CoverCase> {};

TEST_P(ClusterCoverTable, CoversTheRangeWithWholeClusters) {
  EXPECT_EQ(platform::clusterCover(GetParam().text, GetParam().range), GetParam().expected);
}

const CoverCase kCoverCases[] = {
    {"alreadyWhole", kEmoji, {0, 4}, {0, 4}},
    {"endsInsidePair", kEmoji, {1, 2}, {1, 3}},
    {"startsInsidePair", kEmoji, {3, 2}, {2, 3}},
    {"insideOneCluster", kCombining, {2, 1}, {1, 3}},
    {"spansCombiningSequence", kCombining, {0, 3}, {0, 4}},
    {"halfAFlag", kIndicators, {2, 2}, {0, 4}},
    {"wholeText", kFamily, {0, 9}, {0, 9}},
    {"emptyAtBoundary", kEmoji, {2, 0}, {2, 0}},
    {"emptyInsideCluster", kCombining, {3, 0}, {1, 3}},
    {"emptyAtEnd", kEmoji, {5, 0}, {5, 0}},
};

INSTANTIATE_TEST_SUITE_P(Covers, ClusterCoverTable, testing::ValuesIn(kCoverCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The context queue and the watch queue ask at the same time; each thread must
// get its own answers, and a sanitizer build sees any shared state.
TEST(TextBoundaries, ThreadsAskingAtOnceGetTheirOwnAnswers) {
  const std::vector<CoverCase> cases(std::begin(kCoverCases), std::end(kCoverCases));
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 2000; ++round) {
        const CoverCase& c = cases[(round + t) % cases.size()];
        if (platform::clusterCover(c.text, c.range) != c.expected) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
