#include "platform/atspi/block_rounds.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace {

using platform::atspi::BlockRounds;
using platform::atspi::BlockSpan;

struct Round {
  std::size_t unitsBefore;  // what the caller read before the selection so far
  std::size_t unitsAfter;
  std::optional<BlockSpan> expected;
};

struct RoundsCase {
  const char* name;
  std::size_t blocks;
  std::size_t first;
  std::size_t last;
  std::vector<Round> rounds;
};

class Rounds : public testing::TestWithParam<RoundsCase> {};

TEST_P(Rounds, ReadOnlyWhatTheSidesStillWant) {
  const RoundsCase& c = GetParam();
  BlockRounds rounds(c.blocks, c.first, c.last, 100);
  for (std::size_t index = 0; index < c.rounds.size(); ++index) {
    const Round& round = c.rounds[index];
    EXPECT_EQ(rounds.next(round.unitsBefore, round.unitsAfter), round.expected)
        << "round " << index;
  }
}

constexpr std::nullopt_t kDone = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Documents, Rounds,
    testing::Values(
        // The first round reads eight blocks on each side, whatever is known.
        RoundsCase{"FirstRoundEightEachSide",
                   1000,
                   500,
                   500,
                   {{0, 0, BlockSpan{492, 509}}, {100, 100, kDone}}},
        RoundsCase{"SelectionOverSeveralBlocks",
                   1000,
                   500,
                   510,
                   {{0, 0, BlockSpan{492, 519}}, {100, 100, kDone}}},
        // Each further round reads on the short side only, as many blocks as
        // its average says are missing, a quarter more and one over, and at
        // most twice as many as the round before.
        RoundsCase{"ShortBeforeGrowsBeforeOnly",
                   1000,
                   500,
                   500,
                   {{0, 0, BlockSpan{492, 509}},
                    {40, 100, BlockSpan{476, 509}},
                    {99, 250, BlockSpan{474, 509}},
                    {100, 250, kDone}}},
        RoundsCase{
            "LongBlocksReadWhatTheirAverageSays",
            1000,
            500,
            500,
            {{0, 0, BlockSpan{492, 509}}, {100, 80, BlockSpan{492, 512}}, {100, 100, kDone}}},
        // Blocks without text say nothing: the round doubles.
        RoundsCase{"ShortAfterGrowsAfterOnly",
                   1000,
                   500,
                   500,
                   {{0, 0, BlockSpan{492, 509}}, {100, 0, BlockSpan{492, 525}}, {100, 100, kDone}}},
        // The ends of the document stop a side, even short of text.
        RoundsCase{"AtTheStart",
                   100,
                   0,
                   0,
                   {{0, 0, BlockSpan{0, 9}}, {0, 50, BlockSpan{0, 20}}, {0, 100, kDone}}},
        RoundsCase{"AtTheEnd",
                   100,
                   99,
                   99,
                   {{0, 0, BlockSpan{91, 100}}, {50, 0, BlockSpan{80, 100}}, {100, 0, kDone}}},
        RoundsCase{"ShortDocumentWhole", 5, 2, 2, {{0, 0, BlockSpan{0, 5}}, {1, 1, kDone}}},
        RoundsCase{"OneBlock", 1, 0, 0, {{0, 0, BlockSpan{0, 1}}, {0, 0, kDone}}},
        RoundsCase{"NoBlocks", 0, 0, 0, {{0, 0, kDone}}},
        // A selection past the end is taken to lie in the last block.
        RoundsCase{"SelectionClamped",
                   10,
                   20,
                   30,
                   {{0, 0, BlockSpan{1, 10}}, {0, 0, BlockSpan{0, 10}}, {0, 0, kDone}}},
        // Five rounds at most, however little text the blocks hold.
        RoundsCase{"RoundsSpent",
                   100000,
                   50000,
                   50000,
                   {{0, 0, BlockSpan{49992, 50009}},
                    {0, 0, BlockSpan{49976, 50025}},
                    {0, 0, BlockSpan{49944, 50057}},
                    {0, 0, BlockSpan{49880, 50121}},
                    {0, 0, BlockSpan{49752, 50249}},
                    {0, 0, kDone}}}),
    [](const testing::TestParamInfo<RoundsCase>& info) { return info.param.name; });

}  // namespace
