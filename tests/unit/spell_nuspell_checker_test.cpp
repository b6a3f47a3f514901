// These run against the Hunspell dictionaries Debian installs in
// /usr/share/hunspell (hunspell-en-us, hunspell-en-gb, hunspell-de-de).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/nuspell/dictionaries.h"
#include "platform/nuspell/nuspell_checker.h"
#include "platform/text_encoding.h"

namespace {

namespace checker = platform::nuspell_checker;
using platform::kNotFound;
using platform::TextRange;

TEST(SpellNuspellChecker, OffersEachInstalledDictionaryOnceSorted) {
  const auto languages = checker::availableLanguages();
  EXPECT_THAT(languages, testing::IsSupersetOf({"de_DE", "en_GB", "en_US"}));
  EXPECT_TRUE(std::ranges::is_sorted(languages));
  EXPECT_EQ(std::ranges::adjacent_find(languages), languages.end());
}

// A directory of its own first in nuspell's search (DICPATH), restored when
// the test ends.
class DictionaryDirectory {
 public:
  DictionaryDirectory() {
    char pattern[] = "/tmp/dictionaries-XXXXXX";
    path_ = ::mkdtemp(pattern);
    if (const char* old = std::getenv("DICPATH")) oldPath_ = old;
    ::setenv("DICPATH", path_.c_str(), 1);
  }
  ~DictionaryDirectory() {
    if (oldPath_) {
      ::setenv("DICPATH", oldPath_->c_str(), 1);
    } else {
      ::unsetenv("DICPATH");
    }
    std::filesystem::remove_all(path_);
  }

  void addDictionary(const std::string& name) const {
    std::ofstream(path_ / (name + ".aff")) << "SET UTF-8\n";
    std::ofstream(path_ / (name + ".dic")) << "1\nzz\n";
  }
  void removeDictionary(const std::string& name) const {
    std::filesystem::remove(path_ / (name + ".aff"));
    std::filesystem::remove(path_ / (name + ".dic"));
  }
  // Sets the directory's modification time, as a change at that time would.
  void stamp(timespec modified) const {
    const timespec times[2] = {modified, modified};
    ASSERT_EQ(::utimensat(AT_FDCWD, path_.c_str(), times, 0), 0);
  }

 private:
  std::filesystem::path path_;
  std::optional<std::string> oldPath_;
};

bool offers(const std::string& language) {
  return std::ranges::count(checker::availableLanguages(), language) == 1;
}

TEST(SpellNuspellChecker, ReadsTheDirectoriesAgainOnceOneHasChanged) {
  DictionaryDirectory directory;
  const timespec anHourAgo = {std::time(nullptr) - 3600, 0};
  directory.stamp(anHourAgo);
  EXPECT_FALSE(offers("zz_ZZ"));

  // A dictionary that arrives while the directory keeps its time is not seen:
  // the directory was not read again.
  directory.addDictionary("zz_ZZ");
  directory.stamp(anHourAgo);
  EXPECT_FALSE(offers("zz_ZZ"));

  const timespec justNow = {std::time(nullptr), 0};
  directory.stamp(justNow);
  EXPECT_TRUE(offers("zz_ZZ"));
  EXPECT_TRUE(offers("en_US"));

  // A change moments ago may share its time with one still to come, so the
  // directory is read on every request until its time has settled.
  directory.removeDictionary("zz_ZZ");
  directory.stamp(justNow);
  EXPECT_FALSE(offers("zz_ZZ"));
}

struct CheckCase {
  const char* name;
  std::u16string text;
  std::optional<std::string> language;
  TextRange expected;
};

const TextRange none = {kNotFound, 0};

TEST(SpellNuspellChecker, CheckTable) {
  const CheckCase cases[] = {
      {"known English word", u"hello", "en_US", none},
      {"unknown English word", u"recieve", "en_US", {0, 7}},
      {"nonsense", u"xqzzy", "en_US", {0, 5}},
      {"British spelling in American English", u"colour", "en_US", {0, 6}},
      {"British spelling in British English", u"colour", "en_GB", none},
      {"American spelling in British English", u"color", "en_GB", {0, 5}},
      {"American spelling in American English", u"color", "en_US", none},
      {"German word in German", u"sch\u00F6n", "de_DE", none},
      {"German word in English", u"sch\u00F6n", "en_US", {0, 5}},
      {"English word in German", u"hello", "de_DE", {0, 5}},
      {"text with a space, all known", u"hello world", "en_US", none},
      {"text with a space, second word wrong", u"hello wrold", "en_US", {6, 5}},
      {"apostrophe", u"don't", "en_US", none},
      {"typographic apostrophe", u"don\u2019t", "en_US", none},
      {"missing apostrophe", u"dont", "en_US", {0, 4}},
      {"empty word", u"", "en_US", none},
      {"UTF-16 positions", u"\U0001F600 wrold", "en_US", {3, 5}},
      {"no language: American English", u"color", std::nullopt, none},
      {"no language: not British English", u"colour", std::nullopt, {0, 6}},
      {"no language, empty word", u"", std::nullopt, none},
      {"language without dictionary: first word misspelled", u"hello world", "xx_XX", {0, 5}},
      {"language without dictionary, no word", u" . ", "xx_XX", none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TextRange range = checker::check(platform::utf16ToUtf8(c.text), c.language);
    EXPECT_EQ(range.location, c.expected.location);
    EXPECT_EQ(range.length, c.expected.length);
  }
}

TEST(SpellNuspellChecker, IllFormedBytesAreCheckedAsReplacementCharacters) {
  // U+FFFD is no word; the positions after it count it as one UTF-16 unit.
  const TextRange range = checker::check("hello \xFF\xFE wrold", "en_US");
  EXPECT_EQ(range.location, 9);
  EXPECT_EQ(range.length, 5);
}

TEST(SpellNuspellChecker, LoadsEachDictionaryOnceAndKeepsIt) {
  const nuspell::Dictionary* first = checker::dictionary("en_GB");
  ASSERT_NE(first, nullptr);
  checker::availableLanguages();
  EXPECT_EQ(checker::dictionary("en_GB"), first);
  EXPECT_EQ(checker::dictionary("xx_XX"), nullptr);
}

struct DefaultCase {
  const char* name;
  std::vector<std::string> offered;
  std::optional<std::string> expected;
};

TEST(SpellNuspellChecker, DefaultLanguageTable) {
  const DefaultCase cases[] = {
      {"American English when offered", {"de_DE", "en_GB", "en_US"}, "en_US"},
      {"else the first offered", {"de_DE", "en_GB"}, "de_DE"},
      {"bare en is not en_US", {"en", "fr_FR"}, "en"},
      {"nothing offered", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(checker::defaultLanguage(c.offered), c.expected);
  }
}

}  // namespace
