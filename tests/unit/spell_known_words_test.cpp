// knownWords over the real checker (no test desktop controller in the unit
// tests, so the platform forwards to nuspell and Debian's dictionaries).
#include "spell/known_words.h"

#include <gtest/gtest.h>

namespace {

struct KnownWordsCase {
  const char* name;
  std::vector<std::string> words;
  std::vector<std::string> langs;
  std::vector<bool> expected;
};

TEST(SpellKnownWords, RealCheckerTable) {
  const KnownWordsCase cases[] = {
      {"no words", {}, {"en_US"}, {}},
      {"British English", {"colour", "color"}, {"en_GB"}, {true, false}},
      {"American English", {"colour", "color"}, {"en_US"}, {false, true}},
      {"known in either language",
       {"colour", "color", "xqzzy"},
       {"en_US", "en_GB"},
       {true, true, false}},
      {"bare en takes the first regional English", {"colour", "color"}, {"en"}, {true, false}},
      {"no language: the default", {"colour", "color"}, {}, {false, true}},
      {"nothing offered resolves: the default",
       {"colour", "color"},
       {"xx", "EN_us"},
       {false, true}},
      {"capitalised and lower-case alike",
       {"Hello", "HELLO", "hello", "Recieve"},
       {"en_US"},
       {true, true, true, false}},
      {"German", {"sch\u00F6n", "Gr\u00DCn", "hello"}, {"de_DE"}, {true, true, false}},
      {"a text with a space", {"hello world", "hello wrold"}, {"en_US"}, {true, false}},
      {"apostrophe", {"don't", "Don\u2019t", "dont"}, {"en_US"}, {true, true, false}},
      {"empty word", {""}, {"en_US"}, {true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(knownWords(c.words, c.langs), c.expected);
  }
}

}  // namespace
