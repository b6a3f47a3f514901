#include "platform/macos/paste_key.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::macos::KeyCharacters;

struct LayoutCase {
  const char* name;
  std::vector<KeyCharacters> layout;  // what each key types with Command
  std::uint16_t pasteKey;
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
  *out << c.name;
}

class PasteKey : public testing::TestWithParam<LayoutCase> {};

TEST_P(PasteKey, IsTheKeyThatTypesV) {
  EXPECT_EQ(platform::macos::pasteKey(GetParam().layout), GetParam().pasteKey);
}

// Key codes are positions on the ANSI keyboard: 9 is where QWERTY has V, 47
// its full stop, 40 its K, 43 its comma, 20 its 3.
const LayoutCase kLayouts[] = {
    {"qwertyTypesVOnItsOwnKey", {{0, u"a"}, {8, u"c"}, {9, u"v"}, {11, u"b"}}, 9},
    {"dvorakTypesVWhereQwertyHasFullStop", {{9, u"k"}, {40, u"t"}, {47, u"v"}, {43, u"w"}}, 47},
    // A layout that turns into QWERTY while Command is held pastes on the V
    // position, though without Command that key types another letter.
    {"dvorakQwertyCommandKeepsTheVPosition", {{9, u"v"}, {47, u"."}}, 9},
    // Where several keys type "v", the V position wins, also over lower keys.
    {"vPositionWinsOverOtherKeys", {{8, u"v"}, {47, u"v"}, {9, u"v"}}, 9},
    {"lowestOfSeveralOtherKeys", {{47, u"v"}, {9, u"k"}, {20, u"v"}}, 20},
    {"capitalVIsNotV", {{9, u"V"}, {47, u"v"}}, 47},
    {"twoCharactersAreNotV", {{9, u"vv"}, {43, u"v\u0301"}, {47, u"v"}}, 47},
    // No key types "v" (a Cyrillic layout without a Latin Command map): the V
    // position, as a QWERTY keyboard has it.
    {"cyrillicFallsBackToTheVPosition", {{9, u"\u043c"}, {47, u"\u044e"}}, 9},
    {"emptyLayoutFallsBackToTheVPosition", {}, 9},
    {"keysThatTypeNothingAreSkipped", {{9, u""}, {47, u""}, {50, u"v"}}, 50},
};

INSTANTIATE_TEST_SUITE_P(Layouts, PasteKey, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
