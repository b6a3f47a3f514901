#include "ax/text_clip.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/constants.h"

namespace {

using platform::UnitRange;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

std::u16string run(char16_t unit, std::size_t count) {
  return std::u16string(count, unit);
}

const std::u16string kEmoji = u"\U0001F600";  // two units
const std::u16string kAcute = u"e\u0301";     // two units, one cluster
const std::u16string kSix = u"ab" + kEmoji + u"cd";
const std::u16string kLongCluster = u"e\u0301\u0301\u0301\u0301\u0301";  // six units
const std::u16string kFlagDe = u"\U0001F1E9\U0001F1EA";
const std::u16string kFlagFr = u"\U0001F1EB\U0001F1F7";
const std::u16string kFamily = u"\U0001F468\u200D\U0001F469\u200D\U0001F467";  // eight units
const std::u16string kJamo = u"\u1100\u1161\u11A8";                            // L V T
const std::u16string kSyllable = u"\uAC00\u11A8";                              // LV + T

struct ClipCase {
  const char* name;
  std::u16string text;
  UnitRange range;
  std::int64_t limit;
  Keep keep;
  std::u16string expected;
};

void PrintTo(const ClipCase& c, std::ostream* out) {
  *out << c.name;
}

class ClipTable : public testing::TestWithParam<ClipCase> {};

TEST_P(ClipTable, CutsOnClusterBoundaries) {
  const ClipCase& c = GetParam();
  EXPECT_EQ(clip(c.text, c.range, c.limit, c.keep), c.expected);
}

const ClipCase kClipCases[] = {
    {"sixUnitsKeepStart", kSix, {0, 6}, 3, Keep::start, u"ab"},
    {"sixUnitsKeepEnd", kSix, {0, 6}, 3, Keep::end, u"cd"},
    {"sixUnitsKeepStartEmojiFits", kSix, {0, 6}, 4, Keep::start, u"ab" + kEmoji},
    {"sixUnitsKeepEndEmojiFits", kSix, {0, 6}, 4, Keep::end, kEmoji + u"cd"},
    {"rangeWithinLimitUnchanged", kSix, {1, 3}, 3, Keep::start, u"b" + kEmoji},
    {"rangeNotAtTextStart", u"zz" + kSix, {2, 6}, 3, Keep::start, u"ab"},
    {"rangeNotAtTextStartKeepEnd", kSix + u"zz", {0, 6}, 3, Keep::end, u"cd"},
    {"firstClusterLongerThanLimit", kLongCluster + u"xy", {0, 8}, 3, Keep::start, u""},
    {"lastClusterLongerThanLimit", u"xy" + kLongCluster, {0, 8}, 3, Keep::end, u""},
    {"cutInsideCombiningKeepStart", u"ab" + kAcute + u"c", {0, 5}, 3, Keep::start, u"ab"},
    {"cutInsideCombiningKeepEnd", u"a" + kAcute + u"bc", {0, 5}, 3, Keep::end, u"bc"},
    {"cutInsidePairKeepEnd", u"a" + kEmoji + u"bc", {0, 5}, 3, Keep::end, u"bc"},
    {"flagsKeepStart", kFlagDe + kFlagFr, {0, 8}, 6, Keep::start, kFlagDe},
    {"flagsKeepEnd", kFlagDe + kFlagFr, {0, 8}, 6, Keep::end, kFlagFr},
    {"flagNarrowerThanLimit", kFlagDe + kFlagFr, {0, 8}, 3, Keep::start, u""},
    // The third indicator stands alone: pairing counts from the first.
    {"oddIndicatorKeepEnd", kFlagDe + u"\U0001F1EB", {0, 6}, 2, Keep::end, u"\U0001F1EB"},
    {"zwjSequenceKeepStart", u"a" + kFamily + u"b", {0, 10}, 5, Keep::start, u"a"},
    {"zwjSequenceFits", u"a" + kFamily + u"b", {0, 10}, 9, Keep::start, u"a" + kFamily},
    {"zwjSequenceKeepEnd", u"a" + kFamily + u"b", {0, 10}, 8, Keep::end, u"b"},
    {"hangulJamoKeepStart", kJamo + kSyllable, {0, 5}, 4, Keep::start, kJamo},
    {"hangulJamoKeepEnd", kJamo + kSyllable, {0, 5}, 4, Keep::end, kSyllable},
    {"hangulSyllableKeepEnd", kJamo + kSyllable, {0, 5}, 1, Keep::end, u""},
    {"zeroLimit", kSix, {0, 6}, 0, Keep::start, u""},
    {"negativeLimit", kSix, {0, 6}, -4, Keep::end, u""},
};

INSTANTIATE_TEST_SUITE_P(Clip, ClipTable, testing::ValuesIn(kClipCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct AroundCase {
  const char* name;
  std::u16string text;
  std::int64_t location;
  std::int64_t length;
  FieldContext expected;
};

void PrintTo(const AroundCase& c, std::ostream* out) {
  *out << c.name;
}

class AroundCaretTable : public testing::TestWithParam<AroundCase> {};

TEST_P(AroundCaretTable, SplitsAndCutsTheField) {
  const AroundCase& c = GetParam();
  const FieldContext got = aroundCaret(c.text, c.location, c.length);
  EXPECT_EQ(got.before, c.expected.before);
  EXPECT_EQ(got.selected, c.expected.selected);
  EXPECT_EQ(got.after, c.expected.after);
}

const AroundCase kAroundCases[] = {
    {"caretInsideEmoji", kSix, 3, 0, {u"ab", u"", kEmoji + u"cd"}},
    {"caretAtStart", kSix, 0, 0, {u"", u"", kSix}},
    {"caretPastEnd", kSix, 99, 0, {kSix, u"", u""}},
    {"negativeLocation", kSix, -5, 3, {u"", u"", kSix}},
    {"negativeLocationReachingIn", kSix, -5, 7, {u"", u"ab", kEmoji + u"cd"}},
    {"negativeLength", kSix, 4, -2, {u"ab" + kEmoji, u"", u"cd"}},
    {"selectionEndInsidePair", kSix, 0, 3, {u"", u"ab", kEmoji + u"cd"}},
    {"selectionInsideCombining",
     u"x" + kAcute + u"\u0301y",
     3,
     2,
     {u"x", kAcute + u"\u0301y", u""}},
    {"largestLocationAndLength", kSix, kMax, kMax, {kSix, u"", u""}},
    {"endOverflows", kSix, 1, kMax, {u"a", u"b" + kEmoji + u"cd", u""}},
    {"smallestLocation", kSix, kMin, -1, {u"", u"", kSix}},
    {"flagsSelection", kFlagDe + kFlagFr, 2, 4, {u"", kFlagDe, kFlagFr}},
    {"zwjSelectionCollapses", kFamily, 3, 3, {u"", u"", kFamily}},
    {"hangulCaret", kJamo + kSyllable, 4, 0, {kJamo, u"", kSyllable}},
    {"sixHundredBeforeCaret", run(u'x', 600), 600, 0, {run(u'x', 500), u"", u""}},
    {"sixHundredBeforeCaretCombiningAtCut",
     run(u'x', 99) + kAcute + run(u'y', 499),
     600,
     0,
     {run(u'y', 499), u"", u""}},
    {"sixHundredBeforeCaretPairAtCut",
     run(u'x', 99) + kEmoji + run(u'y', 499),
     600,
     0,
     {run(u'y', 499), u"", u""}},
    {"sevenHundredSelected",
     run(u's', 700) + run(u'a', 300),
     0,
     700,
     {u"", run(u's', 500), run(u'a', 200)}},
    {"sevenHundredSelectedCombiningAtCut",
     run(u's', 499) + kAcute + run(u's', 199) + run(u'a', 300),
     0,
     700,
     {u"", run(u's', 499), run(u'a', 200)}},
    {"afterPairAtCut", u"b" + run(u'a', 199) + kEmoji + u"z", 1, 0, {u"b", u"", run(u'a', 199)}},
};

INSTANTIATE_TEST_SUITE_P(AroundCaret, AroundCaretTable, testing::ValuesIn(kAroundCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A field whose memory can be read only near chosen offsets (and in its first
// page): any read elsewhere ends the test with a fault.
class GuardedField {
 public:
  explicit GuardedField(std::size_t units)
      : bytes_(roundUp(units * sizeof(char16_t))), units_(units) {
    void* memory =
        mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(memory, MAP_FAILED);
    data_ = static_cast<char16_t*>(memory);
    for (std::size_t i = 0; i < units; ++i) data_[i] = u'a' + static_cast<char16_t>(i % 26);
  }
  ~GuardedField() { munmap(data_, bytes_); }

  void put(std::size_t at, std::u16string_view text) {
    std::memcpy(data_ + at, text.data(), text.size() * sizeof(char16_t));
  }

  // Leaves readable only the first page and the pages within 2 pages of the
  // given unit offsets.
  void guardAllBut(const std::vector<std::size_t>& offsets) {
    const std::size_t page = pageSize();
    auto* base = reinterpret_cast<char*>(data_);
    for (std::size_t at = page; at < bytes_; at += page) {
      bool near = false;
      for (const std::size_t offset : offsets) {
        const std::size_t byte = offset * sizeof(char16_t);
        near = near || (at + 3 * page > byte && at < byte + 2 * page);
      }
      if (!near) {
        EXPECT_EQ(mprotect(base + at, page, PROT_NONE), 0);
      }
    }
  }

  std::u16string_view text() const { return {data_, units_}; }

 private:
  static std::size_t pageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }
  static std::size_t roundUp(std::size_t size) {
    return (size + pageSize() - 1) / pageSize() * pageSize();
  }

  std::size_t bytes_;
  std::size_t units_;
  char16_t* data_ = nullptr;
};

// A 10 MB field is cut by reading only the text near the cuts, so the cost does
// not grow with the field.
TEST(AroundCaret, ReadsOnlyNearTheCutsOfAHugeField) {
  constexpr std::size_t kUnits = 5 * 1024 * 1024;
  constexpr std::size_t kCaret = 3 * 1024 * 1024;
  GuardedField field(kUnits);
  // Clusters straddle the cut of "before" and the selection's end.
  field.put(kCaret - contextBefore - 1, kEmoji);
  field.put(kCaret + 700 - 1, kAcute);
  field.guardAllBut({kCaret - contextBefore, kCaret, kCaret + 700, kCaret + 700 + contextAfter});

  const std::u16string_view text = field.text();
  const FieldContext got = aroundCaret(text, kCaret, 700);
  EXPECT_EQ(got.before, text.substr(kCaret - contextBefore + 1, contextBefore - 1));
  EXPECT_EQ(got.selected, text.substr(kCaret, contextSelected));
  EXPECT_EQ(got.after, text.substr(kCaret + 699, contextAfter));
}

// One cluster of a million combining marks: every cut through it drops it
// whole, whatever its length.
TEST(AroundCaret, DropsAClusterOfAMillionMarksWhole) {
  const std::u16string text = u"a" + run(u'\u0301', 1'000'000) + u"b";
  const auto n = static_cast<std::int64_t>(text.size());
  EXPECT_EQ(aroundCaret(text, n, 0), (FieldContext{u"b", u"", u""}));
  EXPECT_EQ(aroundCaret(text, 500'000, 0), (FieldContext{u"", u"", u""}));
  EXPECT_EQ(aroundCaret(text, n - 1, 1), (FieldContext{u"", u"b", u""}));
}

}  // namespace
