// Which of a document's blocks (LibreOffice's paragraphs, or the elements a
// rich editor embeds) to read around the blocks the selection lies in: each
// round reads more on the sides whose text read so far falls short of what is
// wanted: a few blocks on each side in the first round, and in each further
// one as many as the blocks read on that side say are missing (their average
// length, a quarter more and one over), at most twice as many as the round
// before, so that a long document costs a few batches of calls for the text
// near the selection and nothing for the rest.
//
// Threads: any; pure.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>

namespace platform::atspi {

struct BlockSpan {
  std::size_t from = 0;  // [from, to)
  std::size_t to = 0;
  friend bool operator==(const BlockSpan&, const BlockSpan&) = default;
};

class BlockRounds {
 public:
  static constexpr std::size_t kFirstNeighbours = 8;
  static constexpr int kRounds = 5;

  // blocks: how many the document holds; [first, last]: those the selection
  // lies in; unitsWanted: the text wanted on either side.
  BlockRounds(std::size_t blocks, std::size_t first, std::size_t last, std::size_t unitsWanted)
      : blocks_(blocks),
        last_(blocks == 0 ? 0 : std::min(last, blocks - 1)),
        first_(std::min(first, last_)),
        wanted_(unitsWanted),
        read_{first_, first_} {}

  // The blocks read once the next round is done (they hold those read
  // before), given the text read so far before first and after last; none
  // when enough is read, the document has no more, or the rounds are spent.
  std::optional<BlockSpan> next(std::size_t unitsBefore, std::size_t unitsAfter) {
    if (blocks_ == 0 || round_ >= kRounds) return std::nullopt;
    const bool started = round_ > 0;
    const bool before = read_.from > 0 && (!started || unitsBefore < wanted_);
    const bool after = read_.to < blocks_ && (!started || unitsAfter < wanted_);
    if (!before && !after) return std::nullopt;
    if (before) {
      const std::size_t add = started ? missing(unitsBefore, first_ - read_.from) : more_;
      read_.from -= std::min(read_.from, add);
    }
    if (after) {
      const std::size_t add = started ? missing(unitsAfter, read_.to - (last_ + 1)) : more_;
      read_.to = std::min(blocks_, std::max(read_.to, last_ + 1) + add);
    }
    more_ *= 2;
    ++round_;
    return read_;
  }

  std::size_t first() const { return first_; }
  std::size_t last() const { return last_; }

 private:
  // The blocks a side that holds units in blocks, short of what is wanted,
  // still needs.
  std::size_t missing(std::size_t units, std::size_t blocks) const {
    if (units == 0 || blocks == 0) return more_;
    const std::size_t needed = ((wanted_ - units) * blocks + units - 1) / units;
    return std::min(more_, needed + needed / 4 + 1);
  }

  std::size_t blocks_;
  std::size_t last_;
  std::size_t first_;
  std::size_t wanted_;
  BlockSpan read_;
  std::size_t more_ = kFirstNeighbours;
  int round_ = 0;
};

}  // namespace platform::atspi
