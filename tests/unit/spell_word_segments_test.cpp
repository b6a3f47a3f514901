#include "platform/nuspell/word_segments.h"
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using platform::kNotFound;
using platform::TextRange;
using platform::nuspell_checker::firstUnknownWord;

struct SegmentCase {
  const char* name;
  std::u16string text;
  TextRange expected;
  std::vector<std::u16string> checked;  // the words handed to the predicate, in order
};

const std::set<std::u16string> knownSet = {u"hello", u"world", u"don't",
                                           u"66",    u"route", u"\u00FCber"};

TEST(SpellWordSegments, FirstUnknownWordTable) {
  const SegmentCase cases[] = {
      {"empty text", u"", {kNotFound, 0}, {}},
      {"spaces and punctuation only", u"  ... !? \t", {kNotFound, 0}, {}},
      {"all known", u"hello world", {kNotFound, 0}, {u"hello", u"world"}},
      {"second word unknown", u"hello wrold", {6, 5}, {u"hello", u"wrold"}},
      {"stops at the first unknown word", u"wrold hello xyz", {0, 5}, {u"wrold"}},
      {"apostrophe inside a word", u"don't stop", {6, 4}, {u"don't", u"stop"}},
      {"punctuation around words", u"(hello), \"world\"!", {kNotFound, 0}, {u"hello", u"world"}},
      {"numbers are words", u"route 66", {kNotFound, 0}, {u"route", u"66"}},
      {"positions in UTF-16 units after an emoji", u"\U0001F600 wrold", {3, 5}, {u"wrold"}},
      {"non-ASCII letters", u"\u00FCber alles", {5, 5}, {u"\u00FCber", u"alles"}},
      {"one known word", u"hello", {kNotFound, 0}, {u"hello"}},
      {"one unknown word", u"wrold", {0, 5}, {u"wrold"}},
      {"letters and digits are one word", u"b52s", {0, 4}, {u"b52s"}},
      {"digits alone are a word", u"66", {kNotFound, 0}, {u"66"}},
      {"one word with an accent", u"\u00FCberx", {0, 5}, {u"\u00FCberx"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::u16string> checked;
    const TextRange range =
        firstUnknownWord(platform::utf16ToUtf8(c.text), [&](std::string_view word) {
          checked.push_back(platform::utf8ToUtf16(word));
          return knownSet.contains(checked.back());
        });
    EXPECT_EQ(range.location, c.expected.location);
    EXPECT_EQ(range.length, c.expected.length);
    EXPECT_EQ(checked, c.checked);
  }
}

// A plain ASCII word is answered without the break iterator; it must be
// exactly what the word boundaries make of it: one word, the whole text.
TEST(SpellWordSegments, PlainAsciiWordsAreOneWordByTheBoundariesToo) {
  const struct {
    const char* text;
    bool plain;
  } cases[] = {
      {"b52s", true}, {"Hello", true}, {"AZaz09", true}, {"7", true},    {"", false},
      {"a/b", false}, {"a:b", false},  {"a@b", false},   {"a[b", false}, {"a`b", false},
      {"a{b", false}, {"a_b", false},  {"a'b", false},   {"a b", false}, {"a\xC3\xA9", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string_view text = c.text;
    EXPECT_EQ(platform::nuspell_checker::isPlainAsciiWord(text), c.plain);
    if (!c.plain) continue;
    std::vector<std::string> checked;
    const TextRange range = platform::nuspell_checker::firstUnknownWordBetweenBoundaries(
        text, [&](std::string_view word) {
          checked.emplace_back(word);
          return false;
        });
    EXPECT_EQ(checked, std::vector<std::string>{std::string(text)});
    EXPECT_EQ(range.location, 0);
    EXPECT_EQ(range.length, static_cast<std::int64_t>(text.size()));
  }
}

}  // namespace
