#include "platform/evdev/frame_pipeline.h"

#include <gtest/gtest.h>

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
