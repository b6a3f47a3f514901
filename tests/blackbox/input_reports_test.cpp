// The report lines of the event tap: one table of named cases, each a script
// of desktop input and the lines expected after "ready".
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "helper_process.h"
#include "script.h"

namespace {

using platform::Json;

constexpr std::uint64_t kAllBits = UINT64_MAX;
constexpr std::uint64_t kCapsLockBits = 0x10100;
constexpr std::uint64_t kShift = 0x20000;
constexpr std::uint64_t kCommand = 0x100000;

Step keyDown(int code, std::uint64_t flags = 0) {
  return desktop({{"op", "key"}, {"down", true}, {"code", code}, {"flags", flags}});
}
Step keyUp(int code, std::uint64_t flags = 0) {
  return desktop({{"op", "key"}, {"down", false}, {"code", code}, {"flags", flags}});
}
Step flagsChange(int code, std::uint64_t flags) {
  return desktop({{"op", "flags"}, {"code", code}, {"flags", flags}});
}
Step button(bool down, std::int64_t number, std::uint64_t flags = 0) {
  return desktop({{"op", "button"}, {"down", down}, {"button", number}, {"flags", flags}});
}
Step otherEvent(int type) {
  return desktop({{"op", "event"}, {"type", type}});
}
Step disable(const char* why) {
  return desktop({{"op", "disable"}, {"why", why}});
}
Step keysDownNow(std::vector<int> codes) {
  return desktop({{"op", "keystate"}, {"down", codes}});
}
Step modifiersNow(std::uint64_t flags) {
  return desktop({{"op", "modstate"}, {"flags", flags}});
}

bool isInputEvent(const Step& step) {
  const auto* request = std::get_if<Json>(&step);
  if (request == nullptr) return false;
  const std::string op = request->value("op", "");
  return op == "key" || op == "flags" || op == "button" || op == "event";
}

struct ReportCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> lines;
};

class ReportTable : public testing::TestWithParam<ReportCase> {};

TEST_P(ReportTable, WritesTheLinesAndPassesEveryEvent) {
  const ReportCase& test = GetParam();
  HelperProcess helper;
  ASSERT_EQ(helper.nextLine(), "ready");
  EXPECT_EQ(runScript(helper, test.steps), test.lines);
  // Without chords nothing is swallowed: every event reaches the applications.
  std::size_t inputEvents = 0;
  for (const Step& step : test.steps) inputEvents += isInputEvent(step) ? 1 : 0;
  const Json delivered = helper.control({{"op", "delivered"}})["events"];
  EXPECT_EQ(delivered.size(), inputEvents) << delivered.dump();
  EXPECT_EQ(helper.stderrBytes(), "");
}

INSTANTIATE_TEST_SUITE_P(
    InputReports, ReportTable,
    testing::Values(
        ReportCase{"keyDownAndUp", {keyDown(49, 256), keyUp(49, 256)}, {"kd 49 256", "ku 49"}},
        ReportCase{"fullFlagWordUnsigned",
                   {keyDown(0, kAllBits), flagsChange(63, kAllBits)},
                   {"kd 0 18446744073709551615", "fl 63 18446744073709551615"}},
        ReportCase{"capsLockBitsReportedUnmasked",
                   {flagsChange(57, kCapsLockBits), keyDown(4, kCapsLockBits | kShift)},
                   {"fl 57 65792", "kd 4 196864"}},
        ReportCase{"largestKeyCode", {keyDown(65535), keyUp(65535)}, {"kd 65535 0", "ku 65535"}},
        ReportCase{"modifierChangeWithItsKeyCode",
                   {flagsChange(56, kShift | 0x100), flagsChange(56, 0x100)},
                   {"fl 56 131328", "fl 56 256"}},
        ReportCase{"extraButtons",
                   {button(true, 2), button(true, 5, kCommand), button(false, 5), button(false, 2)},
                   {"md 2", "md 5", "mu 5", "mu 2"}},
        ReportCase{"autoRepeatReportsEveryPress",
                   {keyDown(0), keyDown(0), keyDown(0), keyUp(0)},
                   {"kd 0 0", "kd 0 0", "kd 0 0", "ku 0"}},
        ReportCase{"keyUpOfNeverPressedKey",
                   {keyUp(40), keyDown(41), keyUp(41)},
                   {"ku 40", "kd 41 0", "ku 41"}},
        ReportCase{"otherEventTypesYieldNoLine",
                   {otherEvent(22), otherEvent(1), otherEvent(5), keyDown(3)},
                   {"kd 3 0"}},
        ReportCase{"staleKeyReleasedBeforeKeyDown",
                   {keyDown(49), keysDownNow({}), keyDown(12)},
                   {"kd 49 0", "ku 49", "kd 12 0"}},
        ReportCase{"staleKeyReleasedBeforeModifierChange",
                   {keyDown(49), keysDownNow({}), flagsChange(56, kShift)},
                   {"kd 49 0", "ku 49", "fl 56 131072"}},
        ReportCase{"staleKeyReleasedBeforeMods",
                   {keyDown(49), keysDownNow({}), modifiersNow(kCommand), disable("timeout")},
                   {"kd 49 0", "ku 49", "mods 1048576"}},
        ReportCase{"keysStillDownAreKept",
                   {keyDown(12), keyDown(49), keysDownNow({12}), keyDown(0), keyUp(12)},
                   {"kd 12 0", "kd 49 0", "ku 49", "kd 0 0", "ku 12"}},
        ReportCase{"keysStillDownAreKeptAcrossTheCodeRange",
                   {keyDown(63), keyDown(64), keyDown(65535), keysDownNow({64, 65535}), keyDown(0),
                    keyDown(1)},
                   {"kd 63 0", "kd 64 0", "kd 65535 0", "ku 63", "kd 0 0", "kd 1 0"}},
        ReportCase{"staleKeyReportedOnce",
                   {keyDown(49), keysDownNow({}), keyDown(12), keyDown(13)},
                   {"kd 49 0", "ku 49", "kd 12 0", "kd 13 0"}},
        ReportCase{"lateRealKeyUpReportedAgain",
                   {keyDown(49), keysDownNow({}), keyDown(12), keyUp(49)},
                   {"kd 49 0", "ku 49", "kd 12 0", "ku 49"}},
        ReportCase{"keyUpRunsNoStaleCheck",
                   {keyDown(49), keysDownNow({}), keyUp(12)},
                   {"kd 49 0", "ku 12"}},
        ReportCase{"buttonsRunNoStaleCheck",
                   {keyDown(49), keysDownNow({}), button(true, 3), button(false, 3)},
                   {"kd 49 0", "md 3", "mu 3"}},
        ReportCase{"modsFollowTheLatestFlags",
                   {flagsChange(58, 0x80120), disable("user")},
                   {"fl 58 524576", "mods 524576"}},
        ReportCase{"twoDisablesInARowEachGiveMods",
                   {modifiersNow(kShift), disable("timeout"), disable("user")},
                   {"mods 131072", "mods 131072"}},
        ReportCase{"modsWithFullFlagWord",
                   {modifiersNow(kAllBits), disable("timeout")},
                   {"mods 18446744073709551615"}}),
    [](const testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

TEST(InputReports, DisabledTapIsSwitchedBackOn) {
  HelperProcess helper;
  ASSERT_EQ(helper.nextLine(), "ready");
  for (const char* why : {"timeout", "user"}) {
    const Json reply = helper.control({{"op", "disable"}, {"why", why}});
    EXPECT_EQ(reply["enabled"], true) << why;
    // Switched on again, the tap sees the next key.
    EXPECT_EQ(helper.control({{"op", "key"}, {"down", true}, {"code", 7}})["seen"], true) << why;
  }
}

struct PassCase {
  const char* name;
  Json event;
  bool seen;
};

class PassTable : public testing::TestWithParam<PassCase> {};

TEST_P(PassTable, EventReachesTheApplications) {
  HelperProcess helper;
  ASSERT_EQ(helper.nextLine(), "ready");
  const Json reply = helper.control(GetParam().event);
  EXPECT_EQ(reply["passed"], true);
  EXPECT_EQ(reply["seen"], GetParam().seen);
}

// The tap asks for the five input types only.
INSTANTIATE_TEST_SUITE_P(
    InputReports, PassTable,
    testing::Values(
        PassCase{"keyDown", {{"op", "key"}, {"down", true}, {"code", 1}}, true},
        PassCase{"keyUp", {{"op", "key"}, {"down", false}, {"code", 1}}, true},
        PassCase{"flagsChanged", {{"op", "flags"}, {"code", 56}, {"flags", 0}}, true},
        PassCase{"otherMouseDown", {{"op", "button"}, {"down", true}, {"button", 2}}, true},
        PassCase{"otherMouseUp", {{"op", "button"}, {"down", false}, {"button", 2}}, true},
        PassCase{"leftMouseDown", {{"op", "event"}, {"type", 1}}, false},
        PassCase{"rightMouseDown", {{"op", "event"}, {"type", 3}}, false},
        PassCase{"mouseMoved", {{"op", "event"}, {"type", 5}}, false},
        PassCase{"scrollWheel", {{"op", "event"}, {"type", 22}}, false},
        PassCase{"typeAboveTheMask", {{"op", "event"}, {"type", 100}}, false}),
    [](const testing::TestParamInfo<PassCase>& info) { return info.param.name; });

}  // namespace
