#include "platform/evdev/input_translation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::evdev::ReportTranslator;

struct Step {
  int type;
  int code;
  int value;
};

// The report of each step as a line: type, key or button, flags.
std::vector<std::string> reports(const std::vector<Step>& steps) {
  ReportTranslator translator;
  std::vector<std::string> lines;
  for (const Step& step : steps) {
    const auto report = translator.translate(step.type, step.code, step.value);
    if (!report) continue;
    lines.push_back(std::to_string(report->type) + " " +
                    std::to_string(report->type >= platform::kEventOtherMouseDown
                                       ? report->button
                                       : report->keyCode) +
                    " " + std::to_string(report->flags));
  }
  return lines;
}

struct TranslationCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> lines;
};

TEST(EvdevReportTranslator, ReportsAsTheX11BackendWould) {
  const std::vector<TranslationCase> cases = {
      {"letter and repeat with left Shift",
       {{EV_KEY, KEY_LEFTSHIFT, 1}, {EV_KEY, KEY_A, 1}, {EV_KEY, KEY_A, 2}, {EV_KEY, KEY_A, 0}},
       {"12 56 131330", "10 0 131330", "10 0 131330", "11 0 131330"}},
      {"right Control and right Alt tell their side",
       {{EV_KEY, KEY_RIGHTCTRL, 1}, {EV_KEY, KEY_RIGHTALT, 1}, {EV_KEY, KEY_RIGHTALT, 0}},
       {"12 62 270592", "12 61 794944", "12 61 270592"}},
      {"Super is Command",
       {{EV_KEY, KEY_LEFTMETA, 1}, {EV_KEY, KEY_LEFTMETA, 2}, {EV_KEY, KEY_LEFTMETA, 0}},
       {"12 55 1048840", "12 55 256"}},
      {"Caps Lock locks on its press; its LED has the last word",
       {{EV_KEY, KEY_CAPSLOCK, 1},
        {EV_KEY, KEY_CAPSLOCK, 0},
        {EV_KEY, KEY_B, 1},
        {EV_LED, LED_CAPSL, 0},
        {EV_KEY, KEY_B, 0}},
       {"12 57 65792", "12 57 65792", "10 11 65792", "11 11 256"}},
      {"keypad keys carry the keypad bit", {{EV_KEY, KEY_KP1, 1}}, {"10 83 2097408"}},
      {"extra buttons from the middle one; the left one and the wheel's none",
       {{EV_KEY, BTN_LEFT, 1},
        {EV_KEY, BTN_MIDDLE, 1},
        {EV_KEY, BTN_SIDE, 1},
        {EV_KEY, BTN_EXTRA, 0},
        {EV_KEY, BTN_TASK, 1},
        {EV_REL, REL_WHEEL, 1}},
       {"25 2 256", "25 3 256", "26 4 256", "25 7 256"}},
      {"codes beyond the key table are not reported",
       {{EV_KEY, KEY_FN, 1}, {EV_KEY, KEY_RESERVED, 1}},
       {}},
  };
  for (const TranslationCase& translation : cases) {
    SCOPED_TRACE(translation.name);
    EXPECT_EQ(reports(translation.steps), translation.lines);
  }
}

TEST(EvdevReportTranslator, KeyCodesGoBothWaysThroughTheX11Table) {
  EXPECT_EQ(platform::evdev::protocolKeyOfCode(KEY_V), 9);
  EXPECT_EQ(platform::evdev::protocolKeyOfCode(KEY_ENTER), 36);
  EXPECT_EQ(platform::evdev::codeOfProtocolKey(9), KEY_V);
  EXPECT_EQ(platform::evdev::codeOfProtocolKey(36), KEY_ENTER);
  EXPECT_EQ(platform::evdev::codeOfProtocolKey(0xFFFF), std::nullopt);
}

TEST(EvdevDeviceRoles, KeyboardsHaveLettersAndPointersExtraButtons) {
  platform::evdev::KeyBits keyboard;
  keyboard.set(KEY_A);
  platform::evdev::KeyBits powerButton;
  powerButton.set(KEY_POWER);
  platform::evdev::KeyBits plainMouse;
  plainMouse.set(BTN_LEFT).set(BTN_RIGHT);
  platform::evdev::KeyBits mouse = plainMouse;
  mouse.set(BTN_SIDE);
  EXPECT_TRUE(platform::evdev::rolesOfDevice(keyboard).keyboard);
  EXPECT_FALSE(platform::evdev::rolesOfDevice(powerButton).reported());
  EXPECT_FALSE(platform::evdev::rolesOfDevice(plainMouse).reported());
  EXPECT_TRUE(platform::evdev::rolesOfDevice(mouse).extraButtons);
  EXPECT_FALSE(platform::evdev::rolesOfDevice(mouse).keyboard);
}

}  // namespace
