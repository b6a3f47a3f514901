// "paste" and "enter": what the helper posts and what reaches the application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flag_bits.h"
#include "helper_process.h"

namespace {

using platform::Json;


Json postedKey(int code, bool down, std::uint64_t flags) {
  return {{"code", code}, {"down", down}, {"flags", flags}};
}
Json deliveredKey(int type, int code, std::uint64_t flags) {
  return {{"type", type}, {"code", code}, {"flags", flags}, {"origin", "post"}};
}

struct KeystrokeCase {
  const char* name;
  std::vector<std::string> setupLines;  // sent before the user's modifiers are set
  std::uint64_t userModifiers;
  std::string command;
  Json posted;
  Json delivered;
  std::vector<std::string> lines;
};

class KeystrokeTable : public testing::TestWithParam<KeystrokeCase> {};

TEST_P(KeystrokeTable, PostsExactlyTheKeystroke) {
  const KeystrokeCase& c = GetParam();
  HelperProcess helper;
  ASSERT_EQ(helper.nextLine(), "ready");
  for (const std::string& line : c.setupLines) helper.sendLine(line);
  helper.control({{"op", "modstate"}, {"flags", c.userModifiers}});
  helper.sendLine(c.command);
  helper.idle();
  EXPECT_EQ(helper.control({{"op", "posted"}})["events"], c.posted);
  EXPECT_EQ(helper.control({{"op", "delivered"}})["events"], c.delivered);
  EXPECT_EQ(helper.takeLines(), c.lines);
}

const KeystrokeCase kCases[] = {
    {"pasteWhileUserHoldsOptionAndShift",
     {},
     kOption | kShift,
     "paste",
     Json::array({postedKey(9, true, kCommand), postedKey(9, false, kCommand)}),
     Json::array({deliveredKey(10, 9, kCommand), deliveredKey(11, 9, kCommand)}),
     {"kd 9 1048576", "ku 9"}},
    {"enterWhileUserHoldsCommand",
     {},
     kCommand,
     "enter",
     Json::array({postedKey(36, true, 0), postedKey(36, false, 0)}),
     Json::array({deliveredKey(10, 36, 0), deliveredKey(11, 36, 0)}),
     {"kd 36 0", "ku 36"}},
    {"pasteSwallowedByItsOwnChord",
     {R"(swallow [{"mods":1048576,"keys":[9]}])"},
     0,
     "paste",
     Json::array({postedKey(9, true, kCommand), postedKey(9, false, kCommand)}),
     Json::array(),
     {"kd 9 1048576", "ku 9"}},
    {"crlfLineIsTheCommand",
     {},
     0,
     "enter\r",
     Json::array({postedKey(36, true, 0), postedKey(36, false, 0)}),
     Json::array({deliveredKey(10, 36, 0), deliveredKey(11, 36, 0)}),
     {"kd 36 0", "ku 36"}},
    {"pasteWithTrailingSpaceDoesNothing", {}, 0, "paste ", Json::array(), Json::array(), {}},
};

INSTANTIATE_TEST_SUITE_P(Commands, KeystrokeTable, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Keystrokes, RunInTheOrderOfTheirLinesWithSwallow) {
  HelperProcess helper;
  ASSERT_EQ(helper.nextLine(), "ready");
  helper.sendLine("paste");
  helper.sendLine(R"(swallow [{"mods":1048576,"keys":[9]}])");
  helper.sendLine("paste");
  helper.sendLine("swallow []");
  helper.sendLine("paste");
  helper.idle();
  const Json delivered = helper.control({{"op", "delivered"}})["events"];
  // The first and last pastes arrive; the middle one meets its chord.
  ASSERT_EQ(delivered.size(), 4u) << delivered.dump();
  EXPECT_EQ(helper.control({{"op", "posted"}})["events"].size(), 6u);
}

}  // namespace
