// The process frame: the first line, refusal of the tap, the end of input and
// a closed output.
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "helper_process.h"

namespace {

using platform::Json;

const Json kRefuseTap = {{"op", "tap"}, {"allow", false}};

Json key(bool down, int code, std::uint64_t flags = 0) {
  return {{"op", "key"}, {"down", down}, {"code", code}, {"flags", flags}};
}

struct StartCase {
  const char* name;
  HelperOptions options;
  std::vector<Json> afterStart;  // desktop requests made before reading anything
  std::vector<std::string> lines;
};

class StartTable : public testing::TestWithParam<StartCase> {};

TEST_P(StartTable, ReadyComesFirst) {
  const StartCase& test = GetParam();
  HelperProcess helper(test.options);
  for (const Json& request : test.afterStart) {
    EXPECT_EQ(helper.control(request).value("ok", false), true) << request.dump();
  }
  for (const std::string& expected : test.lines) EXPECT_EQ(helper.nextLine(), expected);
  helper.closeStdin();
  EXPECT_EQ(helper.waitExit(), 0);
  EXPECT_EQ(helper.remainingOutput(), "");
  EXPECT_EQ(helper.stderrBytes(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Startup, StartTable,
    testing::Values(StartCase{"controlled", {}, {}, {"ready"}},
                    StartCase{"withoutController", {.controlled = false}, {}, {"ready"}},
                    StartCase{"keysPressedAtOnce",
                              {},
                              {key(true, 49, 256),
                               {{"op", "flags"}, {"code", 56}, {"flags", 131072}},
                               key(false, 49)},
                              {"ready", "kd 49 256", "fl 56 131072", "ku 49"}},
                    StartCase{"commandWrittenBeforeReady",
                              {.input = "enter\n"},
                              {},
                              {"ready", "kd 36 0", "ku 36"}},
                    StartCase{"commandWrittenBeforeReadyWithoutController",
                              {.controlled = false, .input = "enter\n"},
                              {},
                              {"ready", "kd 36 0", "ku 36"}}),
    [](const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

TEST(Startup, RefusedTapSaysDeniedAndReadsNoCommand) {
  const std::string command = "paste\n";
  HelperProcess helper({.setup = {kRefuseTap}, .input = command});
  EXPECT_EQ(helper.waitExit(), 2);
  EXPECT_EQ(helper.remainingOutput(), "denied\n");
  EXPECT_EQ(helper.unreadInput(), command.size());
  EXPECT_EQ(helper.stderrBytes(), "");
}

TEST(Startup, SetsTheGlobalMessagingTimeoutAndReleasesTheElement) {
  HelperProcess helper;
  ASSERT_EQ(helper.nextLine(), "ready");
  const Json expected =
      Json::array({{{"call", "timeout"}, {"element", "system"}, {"seconds", 0.25}}});
  EXPECT_EQ(helper.control({{"op", "axlog"}})["calls"], expected);
  EXPECT_EQ(helper.control({{"op", "live"}})["objects"], 0);
}

TEST(Startup, EndOfInputEndsTheProcessWithStatusZero) {
  HelperProcess helper;
  ASSERT_EQ(helper.nextLine(), "ready");
  helper.sendLine("unknown command");
  helper.closeStdin();
  EXPECT_EQ(helper.waitExit(), 0);
  EXPECT_EQ(helper.remainingOutput(), "");
  EXPECT_EQ(helper.stderrBytes(), "");
}

TEST(Startup, ControllerLeavingChangesNothing) {
  HelperProcess helper;
  ASSERT_EQ(helper.nextLine(), "ready");
  helper.closeControl();
  helper.sendLine("enter");
  EXPECT_EQ(helper.nextLine(), "kd 36 0");
  EXPECT_EQ(helper.nextLine(), "ku 36");
  helper.closeStdin();
  EXPECT_EQ(helper.waitExit(), 0);
  EXPECT_EQ(helper.stderrBytes(), "");
}

TEST(Startup, WriteToClosedOutputEndsTheProcessBySigpipe) {
  HelperProcess helper;
  ASSERT_EQ(helper.nextLine(), "ready");
  helper.closeStdout();
  // The typed Return is reported, and that report meets the closed pipe.
  helper.sendLine("enter");
  EXPECT_EQ(helper.waitExit(), 128 + SIGPIPE);
  EXPECT_EQ(helper.stderrBytes(), "");
}

}  // namespace
