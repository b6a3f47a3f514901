#include "platform/evdev/frame_pipeline.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using platform::evdev::Frame;
using platform::evdev::FramePipeline;
using platform::evdev::Output;
using platform::evdev::Route;
using platform::evdev::Verdict;

constexpr int kKeyboard = 1;
constexpr std::int64_t kDeadline = 1000;

input_event event(int type, int code, int value) {
  return {.time = {},
          .type = static_cast<__u16>(type),
          .code = static_cast<__u16>(code),
          .value = value};
}

input_event key(int code, int value) {
  return event(EV_KEY, code, value);
}

Frame grabbedFrame(std::vector<input_event> events, std::vector<std::uint64_t> tickets) {
  return {.device = kKeyboard,
          .route = Route::grabbed,
          .events = std::move(events),
          .tickets = std::move(tickets),
          .deadline = kDeadline,
          .flags = 0};
}

// A frame of one key event, with a ticket when it waits for a verdict.
Frame keyFrame(Route route, int code, int value, std::uint64_t ticket = 0) {
  return {.device = kKeyboard,
          .route = route,
          .events = {key(code, value)},
          .tickets = {ticket},
          .deadline = kDeadline,
          .flags = 0};
}

// "code:value" of every key event written, frame by frame.
std::vector<std::string> written(const std::vector<Output>& outputs) {
  std::vector<std::string> result;
  for (const Output& output : outputs) {
    std::string frame;
    for (const input_event& written : output.events) {
      if (!frame.empty()) frame += ' ';
      frame += written.type == EV_KEY
                   ? std::to_string(written.code) + ":" + std::to_string(written.value)
                   : "t" + std::to_string(written.type);
    }
    result.push_back(frame);
  }
  return result;
}

using Lines = std::vector<std::string>;

TEST(FramePipeline, APressAndEverythingBehindItWaitForTheVerdict) {
  FramePipeline pipeline(16);
  pipeline.push(keyFrame(Route::grabbed, KEY_K, 1, 1));
  pipeline.push(keyFrame(Route::grabbed, KEY_LEFTCTRL, 0));
  EXPECT_TRUE(pipeline.drain(0).empty());
  EXPECT_EQ(pipeline.nextDeadline(), kDeadline);
  pipeline.decide(1, Verdict::pass);
  EXPECT_EQ(written(pipeline.drain(0)), (Lines{"37:1"}));
  EXPECT_EQ(pipeline.nextDeadline(), std::nullopt);
}

TEST(FramePipeline, ASwallowedPressTakesItsRepeatsAndReleaseWithIt) {
  FramePipeline pipeline(16);
  pipeline.push(keyFrame(Route::grabbed, KEY_K, 1, 1));
  pipeline.push(keyFrame(Route::grabbed, KEY_K, 2, 2));
  pipeline.push(keyFrame(Route::grabbed, KEY_K, 0));
  pipeline.push(keyFrame(Route::grabbed, KEY_A, 1, 3));
  pipeline.push(keyFrame(Route::grabbed, KEY_A, 0));
  pipeline.decide(1, Verdict::swallow);
  // The tap passes a repeat it has no reason to swallow; the key is still
  // not down for the compositor, so the repeat stays back.
  pipeline.decide(2, Verdict::pass);
  pipeline.decide(3, Verdict::pass);
  EXPECT_EQ(written(pipeline.drain(0)), (Lines{"30:1", "30:0"}));
  EXPECT_FALSE(pipeline.keysDownOn(kKeyboard).any());
}

// A key event read from the keyboard, and the tap's verdict on it when it
// waits for one.
struct Read {
  int code;
  int value;
  std::optional<Verdict> verdict;
};

struct RepeatCase {
  const char* name;
  Route route;
  std::vector<Read> reads;
  Lines written;
};

void PrintTo(const RepeatCase& c, std::ostream* out) {
  *out << c.name;
}

class AutoRepeat : public testing::TestWithParam<RepeatCase> {};

TEST_P(AutoRepeat, FollowsItsKeyOntoTheTwinOrStaysBackWithIt) {
  FramePipeline pipeline(64);
  std::uint64_t ticket = 0;
  for (const Read& read : GetParam().reads) {
    pipeline.push(keyFrame(GetParam().route, read.code, read.value, read.verdict ? ++ticket : 0));
    if (read.verdict) pipeline.decide(ticket, *read.verdict);
  }
  EXPECT_EQ(written(pipeline.drain(0)), GetParam().written);
}

constexpr auto kPass = Verdict::pass;
constexpr auto kSwallow = Verdict::swallow;

const RepeatCase kRepeatCases[] = {
    {"passedKeyRepeatsInOrder",
     Route::grabbed,
     {{KEY_K, 1, kPass}, {KEY_K, 2, kPass}, {KEY_K, 2, kPass}, {KEY_K, 0, {}}},
     {"37:1", "37:2", "37:2", "37:0"}},
    {"swallowedKeyRepeatsNever",
     Route::grabbed,
     {{KEY_K, 1, kSwallow}, {KEY_K, 2, kPass}, {KEY_K, 2, kPass}, {KEY_K, 0, {}}},
     {}},
    {"twoKeysRepeatingInTurn",
     Route::grabbed,
     {{KEY_A, 1, kPass},
      {KEY_A, 2, kPass},
      {KEY_K, 1, kSwallow},
      {KEY_K, 2, kPass},
      {KEY_A, 2, kPass},
      {KEY_K, 0, {}},
      {KEY_A, 0, {}}},
     {"30:1", "30:2", "30:2", "30:0"}},
    {"heldModifierRepeatsWithoutAVerdict",
     Route::grabbed,
     {{KEY_LEFTCTRL, 1, kPass}, {KEY_LEFTCTRL, 2, {}}, {KEY_LEFTCTRL, 0, {}}},
     {"29:1", "29:2", "29:0"}},
    // Pressed before the device was held: the compositor had its press from
    // the device itself, and has its repeats from there too.
    {"keyNotDownOnTheTwin", Route::grabbed, {{KEY_K, 2, kPass}, {KEY_K, 0, {}}}, {}},
    {"monitoredDevicesOwn", Route::monitored, {{KEY_K, 1, {}}, {KEY_K, 2, {}}, {KEY_K, 0, {}}}, {}},
};

INSTANTIATE_TEST_SUITE_P(FramePipeline, AutoRepeat, testing::ValuesIn(kRepeatCases),
                         [](const auto& info) { return info.param.name; });

TEST(FramePipeline, AReleaseGoesOnExactlyWhenTheCompositorSawThePress) {
  FramePipeline pipeline(16);
  pipeline.push(keyFrame(Route::grabbed, KEY_K, 1, 1));
  pipeline.decide(1, Verdict::pass);
  // A later repeat swallowed (a chord completed meanwhile): the release
  // must still go on.
  pipeline.push(keyFrame(Route::grabbed, KEY_K, 2, 2));
  pipeline.decide(2, Verdict::swallow);
  pipeline.push(keyFrame(Route::grabbed, KEY_K, 0));
  // A release of a key pressed before the device was held.
  pipeline.push(keyFrame(Route::grabbed, KEY_B, 0));
  EXPECT_EQ(written(pipeline.drain(0)), (Lines{"37:1", "37:0"}));
}

TEST(FramePipeline, AGivenBackDeviceStillReleasesOnItsTwinWhatItPressedThere) {
  FramePipeline pipeline(16);
  pipeline.push(keyFrame(Route::grabbed, KEY_B, 1, 1));
  pipeline.decide(1, Verdict::pass);
  // Read from the device after the grab ended: the compositor sees these
  // from the device itself.
  pipeline.push(keyFrame(Route::monitored, KEY_C, 1));
  pipeline.push(keyFrame(Route::monitored, KEY_C, 0));
  pipeline.push(keyFrame(Route::monitored, KEY_B, 0));
  EXPECT_EQ(written(pipeline.drain(0)), (Lines{"48:1", "48:0"}));
}

TEST(FramePipeline, AVerdictLateBeyondTheDeadlineEndsTheFilteringUntilResumed) {
  FramePipeline pipeline(16);
  pipeline.push(keyFrame(Route::grabbed, KEY_K, 1, 1));
  pipeline.push(keyFrame(Route::grabbed, KEY_K, 0));
  EXPECT_TRUE(pipeline.drain(kDeadline - 1).empty());
  EXPECT_EQ(written(pipeline.drain(kDeadline)), (Lines{"37:1", "37:0"}));
  EXPECT_EQ(pipeline.filtering(), FramePipeline::Filtering::none);
  // Unfiltered, a swallow verdict that comes after all changes nothing.
  pipeline.push(keyFrame(Route::grabbed, KEY_J, 1, 2));
  pipeline.decide(2, Verdict::swallow);
  EXPECT_EQ(written(pipeline.drain(0)), (Lines{"36:1"}));
  pipeline.resumeFiltering(3);
  pipeline.push(keyFrame(Route::grabbed, KEY_L, 1, 3));
  pipeline.decide(3, Verdict::swallow);
  EXPECT_TRUE(pipeline.drain(0).empty());
  EXPECT_EQ(pipeline.nextDeadline(), std::nullopt);
}

TEST(FramePipeline, FramesKeepTheirOtherEventsAndLoseThoseLeftWithNothingToSay) {
  FramePipeline pipeline(16);
  pipeline.push(grabbedFrame({event(EV_MSC, MSC_SCAN, 37), key(KEY_K, 1)}, {0, 1}));
  pipeline.push(grabbedFrame({event(EV_REL, REL_X, 3), key(BTN_SIDE, 1)}, {0, 2}));
  pipeline.decide(1, Verdict::swallow);
  pipeline.decide(2, Verdict::swallow);
  EXPECT_EQ(written(pipeline.drain(0)), (Lines{"t2"}));
}

TEST(FramePipeline, AFullPipelineRefusesFrames) {
  FramePipeline pipeline(1);
  EXPECT_TRUE(pipeline.push(keyFrame(Route::grabbed, KEY_K, 1, 1)));
  EXPECT_FALSE(pipeline.push(keyFrame(Route::grabbed, KEY_K, 0)));
}

TEST(FramePipeline, AVanishedTwinForgetsItsKeys) {
  FramePipeline pipeline(4);
  pipeline.push(keyFrame(Route::grabbed, KEY_K, 1));
  pipeline.drain(0);
  pipeline.forgetDevice(kKeyboard);
  pipeline.push(keyFrame(Route::monitored, KEY_K, 0));
  EXPECT_TRUE(pipeline.drain(0).empty());
}

}  // namespace
