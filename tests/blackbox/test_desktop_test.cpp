// The test desktop's own contract: bad requests change nothing, and the
// records of delivered and posted events.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "helper_process.h"
#include "script.h"

namespace {

using platform::Json;

struct BadCase {
  const char* name;
  Json request;
};

class BadRequestTable : public testing::TestWithParam<BadCase> {};

TEST_P(BadRequestTable, RefusedAndNothingChanges) {
  HelperProcess helper;
  ASSERT_EQ(helper.nextLine(), "ready");
  ASSERT_EQ(helper.control({{"op", "key"}, {"down", true}, {"code", 49}})["passed"], true);
  helper.control({{"op", "delivered"}});

  const Json reply = helper.control(GetParam().request);
  EXPECT_EQ(reply["ok"], false) << reply.dump();
  EXPECT_TRUE(reply["error"].is_string() && !reply["error"].get<std::string>().empty())
      << reply.dump();

  // Key 49 is still down and the tap still on: the next key-down finds no
  // stale key, and no refused event reached the callback or the applications.
  const std::vector<std::string> lines =
      runScript(helper, {desktop({{"op", "key"}, {"down", true}, {"code", 12}})});
  EXPECT_EQ(lines, (std::vector<std::string>{"kd 49 0", "kd 12 0"}));
  EXPECT_EQ(helper.control({{"op", "delivered"}})["events"].size(), 1u);
  EXPECT_EQ(helper.control({{"op", "posted"}})["events"], Json::array());
}

INSTANTIATE_TEST_SUITE_P(
    TestDesktop, BadRequestTable,
    testing::Values(
        BadCase{"notAnObject", Json::array({1, 2})}, BadCase{"noOp", {{"down", true}}},
        BadCase{"opNotAString", {{"op", 5}}}, BadCase{"unknownOp", {{"op", "fly"}}},
        BadCase{"startAgain", {{"op", "start"}}},
        BadCase{"tapAfterStart", {{"op", "tap"}, {"allow", false}}},
        BadCase{"clockAfterStart", {{"op", "clock"}, {"mode", "virtual"}}},
        BadCase{"calllogsAfterStart", {{"op", "calllogs"}, {"keep", false}}},
        BadCase{"keyWithoutCode", {{"op", "key"}, {"down", true}}},
        BadCase{"keyDownNotBoolean", {{"op", "key"}, {"down", 1}, {"code", 4}}},
        BadCase{"keyCodeBeyond16Bits", {{"op", "key"}, {"down", true}, {"code", 65536}}},
        BadCase{"keyCodeFraction", {{"op", "key"}, {"down", true}, {"code", 1.5}}},
        BadCase{"negativeFlags", {{"op", "key"}, {"down", true}, {"code", 4}, {"flags", -1}}},
        BadCase{"flagsAsText", {{"op", "flags"}, {"code", 56}, {"flags", "256"}}},
        BadCase{"negativeButton", {{"op", "button"}, {"down", true}, {"button", -2}}},
        BadCase{"eventOfATapType", {{"op", "event"}, {"type", 10}}},
        BadCase{"eventOfAPseudoType", {{"op", "event"}, {"type", 4294967295U}}},
        BadCase{"disableForNoKnownReason", {{"op", "disable"}, {"why", "bored"}}},
        BadCase{"keystateHalfValid", {{"op", "keystate"}, {"down", {12, "x"}}}},
        BadCase{"modstateFraction", {{"op", "modstate"}, {"flags", 0.5}}},
        BadCase{"elementWithReservedId", {{"op", "element"}, {"id", "app"}, {"value", "x"}}},
        BadCase{"elementSelectionOfOne", {{"op", "element"}, {"id", "e1"}, {"selection", {1}}}},
        BadCase{"elementValueBoolean", {{"op", "element"}, {"id", "e1"}, {"value", true}}},
        BadCase{"focusOnANumber", {{"op", "focus"}, {"element", 3}}},
        BadCase{"windowNotNull", {{"op", "window"}, {"window", "x"}}},
        BadCase{"frontWithoutPid", {{"op", "front"}, {"app", {{"name", "Notes"}}}}},
        BadCase{"errorCodeAsText",
                {{"op", "error"}, {"id", "e1"}, {"attribute", "AXValue"}, {"code", "x"}}},
        BadCase{"spellLanguagesNotStrings", {{"op", "spell"}, {"languages", {1}}}},
        BadCase{"advanceOnRealClock", {{"op", "advance"}, {"seconds", 1}}},
        BadCase{"wallOnRealClock", {{"op", "wall"}, {"seconds", -30}}}),
    [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

TEST(TestDesktop, VirtualClockTakesForwardStepsOnly) {
  HelperProcess helper({.setup = {{{"op", "clock"}, {"mode", "virtual"}}}});
  ASSERT_EQ(helper.nextLine(), "ready");
  EXPECT_EQ(helper.control({{"op", "advance"}, {"seconds", 0.4}})["ok"], true);
  EXPECT_EQ(helper.control({{"op", "wall"}, {"seconds", -30}})["ok"], true);
  EXPECT_EQ(helper.control({{"op", "advance"}, {"seconds", -1}})["ok"], false);
  EXPECT_EQ(helper.control({{"op", "advance"}, {"seconds", "1"}})["ok"], false);
}

TEST(TestDesktop, CallRecordsDeclinedAtSetUpAreNotKept) {
  HelperProcess helper(
      {.setup = {{{"op", "calllogs"}, {"keep", false}}, {{"op", "spell"}, {"languages", {"en"}}}}});
  ASSERT_EQ(helper.nextLine(), "ready");
  // Replies of the two queues may come in either order.
  std::vector<std::string> lines =
      runScript(helper, {stdinLine("spell 1 {\"words\":[\"a\"]}"), stdinLine("context 2")});
  std::ranges::sort(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"context 2 {}", "spell 1 [false]"}));
  EXPECT_EQ(helper.control({{"op", "spelllog"}})["calls"], Json::array());
  EXPECT_EQ(helper.control({{"op", "axlog"}})["calls"], Json::array());
}

TEST(TestDesktop, RecordsWhatReachedTheApplicationsAndWhatWasPosted) {
  HelperProcess helper;
  ASSERT_EQ(helper.nextLine(), "ready");
  runScript(helper, {desktop({{"op", "key"}, {"down", true}, {"code", 4}, {"flags", 256}}),
                     desktop({{"op", "button"}, {"down", true}, {"button", 3}}),
                     desktop({{"op", "modstate"}, {"flags", 131072}}),
                     desktop({{"op", "event"}, {"type", 22}}), stdinLine("enter")});
  const Json delivered = Json::array({
      {{"type", 10}, {"code", 4}, {"flags", 256}, {"origin", "user"}},
      {{"type", 25}, {"button", 3}, {"flags", 0}, {"origin", "user"}},
      {{"type", 22}, {"flags", 131072}, {"origin", "user"}},
      {{"type", 10}, {"code", 36}, {"flags", 0}, {"origin", "post"}},
      {{"type", 11}, {"code", 36}, {"flags", 0}, {"origin", "post"}},
  });
  EXPECT_EQ(helper.control({{"op", "delivered"}})["events"], delivered);
  const Json posted = Json::array({{{"code", 36}, {"down", true}, {"flags", 0}},
                                   {{"code", 36}, {"down", false}, {"flags", 0}}});
  EXPECT_EQ(helper.control({{"op", "posted"}})["events"], posted);
  // Each record is handed out once.
  EXPECT_EQ(helper.control({{"op", "delivered"}})["events"], Json::array());
  EXPECT_EQ(helper.control({{"op", "posted"}})["events"], Json::array());
}

}  // namespace
