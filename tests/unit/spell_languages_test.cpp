#include "spell/spell_languages.h"

#include <gtest/gtest.h>

namespace {

using Candidates = std::vector<std::optional<std::string>>;

struct ResolutionCase {
  const char* name;
  std::vector<std::string> requested;
  std::vector<std::string> offered;
  Candidates expected;
};

const std::vector<std::string> englishAndGerman = {"de_DE", "en", "en_GB", "en_US"};

TEST(SpellLanguages, ResolvesRequestedAgainstOffered) {
  const ResolutionCase cases[] = {
      {"exact bare identifier", {"en"}, englishAndGerman, {"en"}},
      {"exact wins over an earlier regional one", {"en"}, {"en_GB", "en"}, {"en"}},
      {"exact regional identifier", {"en_US"}, englishAndGerman, {"en_US"}},
      {"bare request takes the first regional in offered order",
       {"en"},
       {"de_DE", "en_US", "en_GB"},
       {"en_US"}},
      {"bare request for German", {"de"}, englishAndGerman, {"de_DE"}},
      {"regional request does not fall back to the bare one", {"en_AU"}, {"en", "en_GB"}, {{}}},
      {"a longer identifier without underscore is no region", {"en"}, {"eng", "en-GB"}, {{}}},
      {"the region may itself hold an underscore", {"de_DE"}, {"de_DE_frami"}, {"de_DE_frami"}},
      {"upper-case request does not match", {"EN"}, englishAndGerman, {{}}},
      {"lower-case region does not match", {"en_gb"}, englishAndGerman, {{}}},
      {"nothing offered", {"en", "de"}, {}, {{}}},
      {"nothing requested", {}, englishAndGerman, {{}}},
      {"empty identifier requested", {""}, englishAndGerman, {{}}},
      {"unoffered dropped, others in request order",
       {"fr", "de", "it", "en_GB"},
       englishAndGerman,
       {"de_DE", "en_GB"}},
      {"duplicates kept", {"en_GB", "en_GB"}, englishAndGerman, {"en_GB", "en_GB"}},
      {"two requests resolving alike are both kept",
       {"en", "en_US"},
       {"en_US"},
       {"en_US", "en_US"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(candidateLanguages(c.requested, c.offered), c.expected);
  }
}

}  // namespace
