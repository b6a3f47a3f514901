#include "platform/text_equivalence.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::MatchRange;

std::string show(std::u16string_view text) {
  std::string out;
  for (const char16_t unit : text) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X ", static_cast<unsigned>(unit));
    out += buffer;
  }
  return out;
}

struct EqualCase {
  const char* name;
  std::u16string first;
  std::u16string second;
  bool equal;
};

void PrintTo(const EqualCase& c, std::ostream* out) {
  *out << c.name;
}

class CanonicallyEqual : public testing::TestWithParam<EqualCase> {};

TEST_P(CanonicallyEqual, BothOrders) {
  const EqualCase& c = GetParam();
  EXPECT_EQ(platform::canonicallyEqual(c.first, c.second), c.equal);
  EXPECT_EQ(platform::canonicallyEqual(c.second, c.first), c.equal);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CanonicallyEqual,
    testing::Values(EqualCase{"identical", u"hello", u"hello", true},
                    EqualCase{"bothEmpty", u"", u"", true},
                    EqualCase{"emptyAndText", u"", u"a", false},
                    EqualCase{"precomposedAndDecomposed", u"caf\u00E9", u"cafe\u0301", true},
                    EqualCase{"marksInEitherOrder", u"a\u0323\u0301", u"a\u0301\u0323", true},
                    EqualCase{"marksOfOneClassInOtherOrder", u"a\u0301\u0300", u"a\u0300\u0301",
                              false},
                    EqualCase{"angstromSignAndLetter", u"\u212B", u"\u00C5", true},
                    EqualCase{"hangulSyllableAndJamo", u"\uD55C", u"\u1112\u1161\u11AB", true},
                    EqualCase{"compatibilityLigatureIsNotCanonical", u"\uFB01", u"fi", false},
                    EqualCase{"caseDiffers", u"Hello", u"hello", false},
                    EqualCase{"accentDiffers", u"caf\u00E9", u"caf\u00E8", false},
                    EqualCase{"trailingMarkDiffers", u"cafe", u"cafe\u0301", false},
                    EqualCase{"astralIdentical", u"x\U0001F600", u"x\U0001F600", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct FindCase {
  const char* name;
  std::u16string haystack;
  std::u16string needle;
  std::optional<MatchRange> expected;
};

void PrintTo(const FindCase& c, std::ostream* out) {
  *out << c.name;
}

class FindLastEquivalent : public testing::TestWithParam<FindCase> {};

TEST_P(FindLastEquivalent, Finds) {
  const FindCase& c = GetParam();
  EXPECT_EQ(platform::findLastEquivalent(c.haystack, c.needle), c.expected)
      << "haystack " << show(c.haystack) << " needle " << show(c.needle);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FindLastEquivalent,
    testing::Values(
        FindCase{"lastOfTwo", u"ab ab", u"ab", MatchRange{3, 2}},
        FindCase{"absent", u"hello", u"x", std::nullopt},
        FindCase{"emptyNeedle", u"hello", u"", std::nullopt},
        FindCase{"emptyHaystack", u"", u"a", std::nullopt},
        FindCase{"needleLongerThanHaystack", u"ab", u"abc", std::nullopt},
        FindCase{"wholeText", u"abc", u"abc", MatchRange{0, 3}},
        FindCase{"caseSensitive", u"Hello", u"hello", std::nullopt},
        FindCase{"overlappingTakesLast", u"aaaa", u"aa", MatchRange{2, 2}},
        FindCase{"partialMatchesBeforeLast", u"abaabab", u"abab", MatchRange{3, 4}},
        FindCase{"precomposedNeedleDecomposedText", u"un cafe\u0301 noir", u"caf\u00E9",
                 MatchRange{3, 5}},
        FindCase{"decomposedNeedlePrecomposedText", u"un caf\u00E9 noir", u"cafe\u0301",
                 MatchRange{3, 4}},
        FindCase{"bothFormsTakesLast", u"caf\u00E9 cafe\u0301!", u"caf\u00E9", MatchRange{5, 5}},
        FindCase{"bothFormsDecomposedFirst", u"cafe\u0301 caf\u00E9!", u"cafe\u0301",
                 MatchRange{6, 4}},
        FindCase{"marksReordered", u"x a\u0301\u0323 y", u"a\u0323\u0301", MatchRange{2, 3}},
        FindCase{"neverSplitsMarkFromBase", u"cafe\u0301", u"cafe", std::nullopt},
        FindCase{"neverSplitsPrecomposed", u"caf\u00E9", u"cafe", std::nullopt},
        FindCase{"baseWithMarkSkippedForPlainLater", u"e\u0301 e", u"e", MatchRange{3, 1}},
        FindCase{"markAfterMatchOutsideIt", u"ab\u0301", u"a", MatchRange{0, 1}},
        FindCase{"astral", u"x\U0001F600y\U0001F600", u"\U0001F600", MatchRange{4, 2}},
        FindCase{"angstromSignFoundByLetter", u"1 \u212B", u"\u00C5", MatchRange{2, 1}},
        FindCase{"hangulJamoFoundBySyllable", u"\u1112\u1161\u11AB!", u"\uD55C", MatchRange{0, 3}},
        FindCase{"hangulSyllableFoundByJamo", u"\uD55C!", u"\u1112\u1161\u11AB", MatchRange{0, 1}},
        FindCase{"hangulSyllableNotSplit", u"\u1112\u1161\u11AB", u"\uD558", std::nullopt},
        FindCase{"leadingMarkAtStart", u"\u0301x", u"\u0301x", MatchRange{0, 2}},
        FindCase{"neverSplitsUncomposedMark", u"x\u0301", u"x", std::nullopt},
        FindCase{"neverStartsInsideExpandedCharacter", u"\u0344x", u"\u0301x", std::nullopt},
        FindCase{"expandedCharacterFoundWhole", u"a\u0344x", u"a\u0308\u0301", MatchRange{0, 2}},
        FindCase{"neverSplitsSurrogatePair", u"\U0001F600", u"\xDE00", std::nullopt},
        FindCase{"loneSurrogateFound",
                 u"a\xDE00"
                 u"b",
                 u"\xDE00", MatchRange{1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every range the search may return, tried one by one: the last one whose
// ends are boundaries and whose text is equivalent.
std::optional<MatchRange> bruteForce(std::u16string_view haystack, std::u16string_view needle) {
  if (needle.empty()) return std::nullopt;
  for (std::size_t start = haystack.size() + 1; start-- > 0;) {
    if (!platform::isNormalizationBoundary(haystack, start)) continue;
    for (std::size_t stop = start + 1; stop <= haystack.size(); ++stop) {
      if (!platform::isNormalizationBoundary(haystack, stop)) continue;
      if (platform::canonicallyEqual(haystack.substr(start, stop - start), needle)) {
        return MatchRange{start, stop - start};
      }
    }
  }
  return std::nullopt;
}

// Pieces that compose, decompose, reorder and pair up in every way the
// normaliser knows.
const std::vector<std::u16string> kPieces = {
    u"a",      u"e",      u"b",          u" ",      u"\u0301", u"\u0323", u"\u0300", u"\u00E9",
    u"\u1EB9", u"\u1EC7", u"\u1112",     u"\u1161", u"\u11AB", u"\uD55C", u"\uD558", u"\u212B",
    u"A",      u"\u030A", u"\U0001F600", u"\u0344", u"\u0958", u"\u0915", u"\u093C"};

std::u16string randomText(std::mt19937& random, std::size_t maxPieces) {
  std::uniform_int_distribution<std::size_t> count(0, maxPieces);
  std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
  std::u16string text;
  for (std::size_t n = count(random); n > 0; --n) text += kPieces[piece(random)];
  return text;
}

TEST(FindLastEquivalentProperty, AgreesWithTryingEveryRange) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 20000; ++round) {
    const std::u16string haystack = randomText(random, 10);
    std::u16string needle;
    if (round % 2 == 0 && !haystack.empty()) {
      // A piece of the haystack itself, so that matches are common.
      std::uniform_int_distribution<std::size_t> at(0, haystack.size() - 1);
      const std::size_t start = at(random);
      std::uniform_int_distribution<std::size_t> length(1, haystack.size() - start);
      needle = haystack.substr(start, length(random));
    } else {
      needle = randomText(random, 3);
    }
    ASSERT_EQ(platform::findLastEquivalent(haystack, needle), bruteForce(haystack, needle))
        << "haystack " << show(haystack) << " needle " << show(needle);
  }
}

TEST(FindLastEquivalentLarge, DecomposedMegabyteFindsTheLastOccurrence) {
  // One million units of decomposed text, with the needle's precomposed form
  // near the end.
  std::u16string field;
  while (field.size() < 1'000'000) field += u"cafe\u0301 ";
  const std::size_t at = field.size();
  field += u"cr\u00E8me br\u00FBl\u00E9e";
  field += u" fin";
  EXPECT_EQ(platform::findLastEquivalent(field, u"cre\u0300me bru\u0302le\u0301e"),
            (MatchRange{at, 12}));
  EXPECT_EQ(platform::findLastEquivalent(field, u"caf\u00E9"), (MatchRange{at - 6, 5}));
}

TEST(FindLastEquivalentLarge, RepetitiveMegabyteNeedsNoBacktracking) {
  // The text a naive backward search would crawl through: at every position
  // the needle almost matches. Only the very first unit starts a match.
  const std::u16string needle = u"b" + std::u16string(500, u'a');
  const std::u16string field = needle + std::u16string(1'000'000, u'a');
  EXPECT_EQ(platform::findLastEquivalent(field, needle), (MatchRange{0, 501}));
}

}  // namespace
