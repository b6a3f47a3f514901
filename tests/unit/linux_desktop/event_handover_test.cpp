#include "platform/linux_desktop/event_handover.h"

#include <gtest/gtest.h>

namespace {

using platform::linux_desktop::EventHandover;
using platform::linux_desktop::InputEvent;

InputEvent keyDown(std::uint16_t key) {
  return {.type = platform::kEventKeyDown, .keyCode = key};
}

std::vector<platform::EventType> types(const std::vector<InputEvent>& events) {
  std::vector<platform::EventType> result;
  for (const InputEvent& event : events) result.push_back(event.type);
  return result;
}

TEST(EventHandover, WakesOnceUntilTheEventsAreTaken) {
  EventHandover handover(8);
  EXPECT_EQ(handover.push(keyDown(1)), EventHandover::Wake::yes);
  EXPECT_EQ(handover.push(keyDown(2)), EventHandover::Wake::no);
  const auto events = handover.take();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].keyCode, 1);
  EXPECT_EQ(events[1].keyCode, 2);
  EXPECT_EQ(handover.push(keyDown(3)), EventHandover::Wake::yes);
}

TEST(EventHandover, AFullQueueDropsAndThenReportsTheTapOff) {
  EventHandover handover(2);
  handover.push(keyDown(1));
  handover.push(keyDown(2));
  handover.push(keyDown(3));
  EXPECT_EQ(types(handover.take()),
            (std::vector<platform::EventType>{platform::kEventKeyDown, platform::kEventKeyDown,
                                              platform::kEventTapDisabledByTimeout}));
  handover.push(keyDown(4));
  EXPECT_EQ(types(handover.take()), std::vector<platform::EventType>{platform::kEventKeyDown});
}

TEST(EventHandover, ADropWakesTheMainThreadToo) {
  EventHandover handover(0);
  EXPECT_EQ(handover.push(keyDown(1)), EventHandover::Wake::yes);
  EXPECT_EQ(types(handover.take()),
            std::vector<platform::EventType>{platform::kEventTapDisabledByTimeout});
  EXPECT_TRUE(handover.take().empty());
}

TEST(EventHandover, EventsPassedUnseenReportTheTapOffBehindThoseQueued) {
  EventHandover handover(8);
  handover.push(keyDown(1));
  EXPECT_EQ(handover.markDropped(), EventHandover::Wake::no);
  EXPECT_EQ(types(handover.take()),
            (std::vector<platform::EventType>{platform::kEventKeyDown,
                                              platform::kEventTapDisabledByTimeout}));
  EXPECT_EQ(handover.markDropped(), EventHandover::Wake::yes);
}

}  // namespace
