// What a user types and clicks through XTEST reaches the test windows of
// every toolkit, and the windows report it.
#include <X11/X.h>
#include <X11/keysym.h>

#include <string>

#include <gtest/gtest.h>

#include "desktop_window.h"
#include "fake_user.h"

namespace {

using platform::Json;

class TestWindow : public testing::TestWithParam<Toolkit> {};

EventPredicate keyIs(std::string_view type, std::string_view name) {
  return [type = std::string(type), name = std::string(name)](const Json& event) {
    return event.value("event", "") == "key" && event.value("type", "") == type &&
           event.value("name", "") == name;
  };
}

TEST_P(TestWindow, ReportsTypingInEachWidget) {
  DesktopWindow window(GetParam(), "Typing");
  ASSERT_TRUE(window.ready());
  FakeUser user;
  for (const char* widget : {"entry", "password", "text"}) {
    ASSERT_TRUE(window.command({{"command", "focus"}, {"widget", widget}}));
    user.type("abc");
    EXPECT_TRUE(window.waitFor(textIs(widget, "abc"))) << widget;
  }
}

TEST_P(TestWindow, ReportsEveryKeyPressAndRelease) {
  DesktopWindow window(GetParam(), "Keys");
  ASSERT_TRUE(window.ready());
  FakeUser user;
  user.type("x");
  for (const char* type : {"press", "release"}) {
    const auto key = window.waitFor(keyIs(type, "x"));
    ASSERT_TRUE(key) << type;
    EXPECT_EQ((*key)["widget"], "entry");
    EXPECT_EQ((*key)["keycode"], user.keycodeOf(XK_x));
  }
}

TEST_P(TestWindow, ReportsHeldShiftInTheKeysState) {
  DesktopWindow window(GetParam(), "Shift");
  ASSERT_TRUE(window.ready());
  FakeUser user;
  {
    const HeldKeys shift = user.hold({XK_Shift_L});
    user.tap(XK_a);
  }
  const auto key = window.waitFor(keyIs("press", "A"));
  ASSERT_TRUE(key);
  EXPECT_EQ((*key)["state"].get<unsigned>() & ShiftMask, ShiftMask);
  EXPECT_TRUE(window.waitFor(textIs("entry", "A")));
  EXPECT_TRUE(window.waitFor(keyIs("release", "Shift_L")));
}

TEST_P(TestWindow, ReportsReturnActivatingTheEntry) {
  DesktopWindow window(GetParam(), "Return");
  ASSERT_TRUE(window.ready());
  FakeUser user;
  user.type("Hi there!\n");
  const auto activated = window.waitFor(eventIs("activate"));
  ASSERT_TRUE(activated);
  EXPECT_EQ((*activated)["text"], "Hi there!");
}

// Offsets count characters whatever the toolkit counts: the thumbs-up is one
// character, two UTF-16 units.
TEST_P(TestWindow, SelectsInCharacters) {
  DesktopWindow window(GetParam(), "Selection");
  ASSERT_TRUE(window.ready());
  FakeUser user;
  for (const char* widget : {"entry", "text"}) {
    ASSERT_TRUE(window.command({{"command", "focus"}, {"widget", widget}}));
    ASSERT_TRUE(window.command({{"command", "set-text"},
                                {"widget", widget},
                                {"text",
                                 "a\xF0\x9F\x91\x8D"
                                 "bc"}}));
    ASSERT_TRUE(
        window.command({{"command", "select"}, {"widget", widget}, {"caret", 1}, {"anchor", 3}}));
    user.type("X");
    EXPECT_TRUE(window.waitFor(textIs(widget, "aXc"))) << widget;
  }
}

TEST_P(TestWindow, ReportsButtonsOverIt) {
  DesktopWindow window(GetParam(), "Buttons");
  ASSERT_TRUE(window.ready());
  FakeUser user;
  ASSERT_TRUE(pointIntoMiddle(window, user));
  for (const unsigned button : {2U, 8U, 9U}) {
    user.click(button);
    for (const char* type : {"press", "release"}) {
      EXPECT_TRUE(window.waitFor([&](const Json& event) {
        return event.value("event", "") == "button" && event["button"] == button &&
               event["type"] == type;
      })) << "button "
          << button << " " << type;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Toolkits, TestWindow, testing::ValuesIn(kToolkits), toolkitTestName);

}  // namespace
