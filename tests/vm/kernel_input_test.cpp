// The desktop helper on the kernel's input devices, inside the test machine:
// "hardware" made through uinput, a compositor that reads every device, and
// the helper between them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fake_compositor.h"
#include "fake_hardware.h"
#include "helper_process.h"
#include "keystroke_report_cases.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Flag words as the reports carry them: 0x100 on every event, a modifier's
// bit with the bit of its side.
constexpr std::uint64_t kNoFlags = 0x100;
constexpr std::uint64_t kLeftShift = 0x20000 | 0x2 | kNoFlags;
constexpr std::uint64_t kLeftControl = 0x40000 | 0x1 | kNoFlags;
constexpr std::uint64_t kKeypad = 0x200000 | kNoFlags;

constexpr const char* kControlK = R"(swallow [{"mods":262144,"keys":[40]}])";
// F14, protocol key 107: typed to mark a point in the report lines.
constexpr int kMarkerKey = KEY_F14;
constexpr const char* kMarkerLine = "ku 107";
// F13, protocol key 105, and the forward button, protocol button 4: pressed
// until they reach the compositor through the helper's twin of the keyboard
// and of the mouse.
constexpr int kProbeKey = KEY_F13;
constexpr int kProbeButton = BTN_EXTRA;

std::string line(const char* word, std::int64_t number) {
  return std::string(word) + " " + std::to_string(number);
}

std::string line(const char* word, std::int64_t number, std::uint64_t flags) {
  return line(word, number) + " " + std::to_string(flags);
}

bool isTwin(const std::string& device) {
  return device.ends_with("(dictation-helper)");
}

class KernelInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("WAYLAND_DISPLAY", "wayland-test", 1);
    keyboard = std::make_unique<FakeHardware>(HardwareKind::keyboard, "test keyboard");
    mouse = std::make_unique<FakeHardware>(HardwareKind::mouse, "test mouse");
    compositor = std::make_unique<FakeCompositor>();
  }

  void start(HelperOptions options = {}) {
    options.controlled = false;
    options.executable = HELPER_PATH;
    helper = std::make_unique<HelperProcess>(options);
    ASSERT_EQ(helper->nextLine(seconds(30)), "ready");
  }

  // The report lines up to a marker key typed now, without the marker's own.
  std::vector<std::string> linesToMarker() {
    keyboard->tap(kMarkerKey);
    std::vector<std::string> lines;
    while (auto next = helper->nextLine(seconds(10))) {
      if (*next == kMarkerLine) {
        if (!lines.empty() && lines.back().starts_with("kd 107 ")) lines.pop_back();
        return lines;
      }
      lines.push_back(*next);
    }
    ADD_FAILURE() << "the marker key was not reported after " << ::testing::PrintToString(lines)
                  << (::kill(helper->pid(), 0) == 0 ? "; the helper runs" : "; the helper is gone")
                  << "; " << ::testing::PrintToString(compositor->kernelKeysDown());
    return lines;
  }

  // Sends the chord list and waits until the helper holds the keyboard, and
  // the mouse too for a button chord: a probe then reaches the compositor
  // from the device's twin, which the compositor has opened by then.
  void swallowAndWaitHeld(const std::string& command, HardwareKind held = HardwareKind::keyboard) {
    helper->sendLine(command);
    waitHeld(*keyboard, kProbeKey);
    if (held == HardwareKind::mouse) waitHeld(*mouse, kProbeButton);
    linesToMarker();
  }

  void waitHeld(FakeHardware& device, int probe) {
    const bool held = compositor->readUntil(
        [&] {
          device.tap(probe);
          compositor->readFor(milliseconds(20));
          const auto& keys = compositor->seatKeys();
          return !keys.empty() && keys.back().code == probe && isTwin(keys.back().device);
        },
        seconds(10));
    ASSERT_TRUE(held) << "the " << (probe == kProbeKey ? "keyboard" : "mouse")
                      << " never came through the helper";
  }

  // The seat's key changes since mark, without the marker's and the probe's.
  std::vector<SeatKey> seatKeysSince(std::size_t mark) const {
    std::vector<SeatKey> keys = compositor->since(mark);
    std::erase_if(keys, [](const SeatKey& key) {
      return key.code == kMarkerKey || key.code == kProbeKey || key.code == kProbeButton;
    });
    return keys;
  }

  // Waits for count of them, and a little longer for any beyond.
  std::vector<SeatKey> seatKeysAfter(std::size_t mark, std::size_t count) {
    compositor->readUntil([&] { return seatKeysSince(mark).size() >= count; });
    compositor->readFor(milliseconds(100));
    return seatKeysSince(mark);
  }

  // Types actions that each change the seat, a few at a time, so that no
  // reader's buffer in the kernel overflows while the machine's one
  // processor runs the typist.
  void typePaced(const std::vector<KeyAction>& actions) {
    constexpr std::size_t kChunk = 8;
    const std::size_t mark = compositor->mark();
    for (std::size_t begin = 0; begin < actions.size(); begin += kChunk) {
      const std::size_t end = std::min(actions.size(), begin + kChunk);
      keyboard->send({actions.begin() + static_cast<std::ptrdiff_t>(begin),
                      actions.begin() + static_cast<std::ptrdiff_t>(end)});
      ASSERT_TRUE(compositor->readUntil([&] { return seatKeysSince(mark).size() >= end; }))
          << "the compositor saw " << seatKeysSince(mark).size() << " of " << end;
    }
  }

  std::unique_ptr<FakeHardware> keyboard;
  std::unique_ptr<FakeHardware> mouse;
  std::unique_ptr<FakeCompositor> compositor;
  std::unique_ptr<HelperProcess> helper;
};

struct ReportCase {
  const char* name;
  HardwareKind device;
  std::vector<KeyAction> actions;
  std::vector<std::string> lines;
};

TEST_F(KernelInput, ReportsEveryKeyAndExtraButtonWithTheNumberingOfX11) {
  const std::vector<ReportCase> cases = {
      {"a shifted letter and its auto-repeat",
       HardwareKind::keyboard,
       {{KEY_LEFTSHIFT, 1}, {KEY_A, 1}, {KEY_A, 2}, {KEY_A, 0}, {KEY_LEFTSHIFT, 0}},
       {line("fl", 56, kLeftShift), line("kd", 0, kLeftShift), line("kd", 0, kLeftShift),
        line("ku", 0), line("fl", 56, kNoFlags)}},
      {"a held modifier's auto-repeat changes nothing",
       HardwareKind::keyboard,
       {{KEY_LEFTCTRL, 1}, {KEY_LEFTCTRL, 2}, {KEY_LEFTCTRL, 0}},
       {line("fl", 59, kLeftControl), line("fl", 59, kNoFlags)}},
      {"the keypad's Enter",
       HardwareKind::keyboard,
       {{KEY_KPENTER, 1}, {KEY_KPENTER, 0}},
       {line("kd", 76, kKeypad), line("ku", 76)}},
      {"extra buttons but not the left one",
       HardwareKind::mouse,
       {{BTN_LEFT, 1},
        {BTN_LEFT, 0},
        {BTN_MIDDLE, 1},
        {BTN_MIDDLE, 0},
        {BTN_SIDE, 1},
        {BTN_SIDE, 0},
        {BTN_EXTRA, 1},
        {BTN_EXTRA, 0}},
       {line("md", 2), line("mu", 2), line("md", 3), line("mu", 3), line("md", 4), line("mu", 4)}},
  };
  start();
  for (const ReportCase& report : cases) {
    SCOPED_TRACE(report.name);
    (report.device == HardwareKind::keyboard ? keyboard : mouse)->send(report.actions);
    EXPECT_EQ(linesToMarker(), report.lines);
  }
}

TEST_F(KernelInput, PicksUpAKeyboardPluggedInWhileItRuns) {
  start();
  FakeHardware later(HardwareKind::keyboard, "keyboard plugged in later");
  std::vector<std::string> lines;
  for (int attempt = 0; attempt < 50 && lines.empty(); ++attempt) {
    later.tap(KEY_B);
    for (const std::string& seen : linesToMarker()) {
      if (seen == line("kd", 11, kNoFlags)) lines.push_back(seen);
    }
  }
  EXPECT_FALSE(lines.empty()) << "no key of the new keyboard was reported";
}

TEST_F(KernelInput, AnUnpluggedKeyboardIsLetGoOfWithTheKeyItHeld) {
  start();
  swallowAndWaitHeld(kControlK);
  keyboard->press(KEY_A);
  ASSERT_TRUE(compositor->readUntil([&] { return compositor->seatDown().contains(KEY_A); }));
  keyboard.reset();
  EXPECT_TRUE(compositor->readUntil([&] { return compositor->seatDown().empty(); }));
  // The next key-down of another keyboard finds A released.
  keyboard = std::make_unique<FakeHardware>(HardwareKind::keyboard, "replacement keyboard");
  std::vector<std::string> lines;
  // Typed until the helper has found the new keyboard.
  for (int attempt = 0; attempt < 50; ++attempt) {
    keyboard->tap(KEY_B);
    while (auto next = helper->nextLine(milliseconds(200))) lines.push_back(*next);
    if (std::find(lines.begin(), lines.end(), line("kd", 11, kNoFlags)) != lines.end()) break;
  }
  const auto released = std::find(lines.begin(), lines.end(), line("ku", 0));
  EXPECT_LT(released, std::find(lines.begin(), lines.end(), line("kd", 11, kNoFlags)))
      << ::testing::PrintToString(lines);
}

struct SwallowCase {
  const char* name;
  const char* command;
  HardwareKind device;
  std::vector<KeyAction> actions;
  std::vector<std::string> lines;
  std::vector<SeatKey> seatKeys;  // what the compositor sees
};

TEST_F(KernelInput, SwallowsTheChordsAndPassesEverythingElse) {
  const std::vector<SwallowCase> cases = {
      {"Control+K with its repeat and release, then a letter",
       kControlK,
       HardwareKind::keyboard,
       {{KEY_LEFTCTRL, 1},
        {KEY_K, 1},
        {KEY_K, 2},
        {KEY_K, 0},
        {KEY_LEFTCTRL, 0},
        {KEY_A, 1},
        {KEY_A, 0}},
       {line("fl", 59, kLeftControl), line("kd", 40, kLeftControl), line("kd", 40, kLeftControl),
        line("ku", 40), line("fl", 59, kNoFlags), line("kd", 0, kNoFlags), line("ku", 0)},
       {{KEY_LEFTCTRL, true}, {KEY_LEFTCTRL, false}, {KEY_A, true}, {KEY_A, false}}},
      {"K without Control passes",
       kControlK,
       HardwareKind::keyboard,
       {{KEY_K, 1}, {KEY_K, 0}},
       {line("kd", 40, kNoFlags), line("ku", 40)},
       {{KEY_K, true}, {KEY_K, false}}},
      {"a chord that a modifier completes while its key repeats",
       kControlK,
       HardwareKind::keyboard,
       {{KEY_K, 1}, {KEY_LEFTCTRL, 1}, {KEY_K, 2}, {KEY_K, 0}, {KEY_LEFTCTRL, 0}},
       {line("kd", 40, kNoFlags), line("fl", 59, kLeftControl), line("kd", 40, kLeftControl),
        line("ku", 40), line("fl", 59, kNoFlags)},
       // The release goes on: the compositor saw the press.
       {{KEY_K, true}, {KEY_LEFTCTRL, true}, {KEY_K, false}, {KEY_LEFTCTRL, false}}},
      {"a button chord takes the mouse's back button and passes the middle one",
       R"(swallow [{"buttons":[3]}])",
       HardwareKind::mouse,
       {{BTN_SIDE, 1}, {BTN_SIDE, 0}, {BTN_MIDDLE, 1}, {BTN_MIDDLE, 0}},
       {line("md", 3), line("mu", 3), line("md", 2), line("mu", 2)},
       {{BTN_MIDDLE, true}, {BTN_MIDDLE, false}}},
  };
  start();
  for (const SwallowCase& swallow : cases) {
    SCOPED_TRACE(swallow.name);
    swallowAndWaitHeld(swallow.command, swallow.device);
    const std::size_t mark = compositor->mark();
    (swallow.device == HardwareKind::keyboard ? keyboard : mouse)->send(swallow.actions);
    EXPECT_EQ(linesToMarker(), swallow.lines);
    EXPECT_EQ(seatKeysAfter(mark, swallow.seatKeys.size()), swallow.seatKeys);
    EXPECT_TRUE(compositor->seatDown().empty());
  }
}

struct RepeatCase {
  const char* name;
  std::vector<KeyAction> actions;
  std::vector<KeyAction> onTwin;  // the key events the keyboard's twin gives
};

// The seat's keys cannot show auto-repeats (libinput ignores them), so these
// cases read the twin's own key events.
TEST_F(KernelInput, AutoRepeatsReachTheTwinWithTheirKeyOnly) {
  const std::vector<RepeatCase> cases = {
      {"a letter's repeats follow it in order",
       {{KEY_A, 1}, {KEY_A, 2}, {KEY_A, 2}, {KEY_A, 0}},
       {{KEY_A, 1}, {KEY_A, 2}, {KEY_A, 2}, {KEY_A, 0}}},
      {"a swallowed key's repeats stay back with it",
       {{KEY_LEFTCTRL, 1}, {KEY_K, 1}, {KEY_K, 2}, {KEY_K, 2}, {KEY_K, 0}, {KEY_LEFTCTRL, 0}},
       {{KEY_LEFTCTRL, 1}, {KEY_LEFTCTRL, 0}}},
      {"a letter repeats while a swallowed key repeats too",
       {{KEY_LEFTCTRL, 1},
        {KEY_K, 1},
        {KEY_K, 2},
        {KEY_A, 1},
        {KEY_A, 2},
        {KEY_K, 2},
        {KEY_A, 2},
        {KEY_A, 0},
        {KEY_K, 0},
        {KEY_LEFTCTRL, 0}},
       {{KEY_LEFTCTRL, 1}, {KEY_A, 1}, {KEY_A, 2}, {KEY_A, 2}, {KEY_A, 0}, {KEY_LEFTCTRL, 0}}},
  };
  start();
  const std::string twin = "test keyboard (dictation-helper)";
  // Frames reach the twin in order: once a marker typed last has, all before
  // it have.
  const auto markerOnTwin = [&](std::size_t mark) {
    return compositor->readUntil([&] {
      const std::vector<DeviceKey> keys = compositor->deviceKeysSince(mark, twin);
      return std::find(keys.begin(), keys.end(), DeviceKey{kMarkerKey, 0, twin}) != keys.end();
    });
  };
  for (const RepeatCase& repeat : cases) {
    SCOPED_TRACE(repeat.name);
    const std::size_t held = compositor->deviceMark();
    swallowAndWaitHeld(kControlK);
    ASSERT_TRUE(markerOnTwin(held)) << "the marker never reached the twin";
    const std::size_t mark = compositor->deviceMark();
    keyboard->send(repeat.actions);
    linesToMarker();
    ASSERT_TRUE(markerOnTwin(mark)) << "the marker never reached the twin";
    std::vector<DeviceKey> twinKeys = compositor->deviceKeysSince(mark, twin);
    std::erase_if(twinKeys, [](const DeviceKey& key) { return key.code == kMarkerKey; });
    std::vector<DeviceKey> expected;
    for (const KeyAction& action : repeat.onTwin) {
      expected.push_back({action.code, action.value, twin});
    }
    EXPECT_EQ(twinKeys, expected);
  }
}

TEST_F(KernelInput, PassesEveryEventInOrderWhileHoldingTheKeyboard) {
  start();
  swallowAndWaitHeld(kControlK);
  const int keys[] = {KEY_Q, KEY_W, KEY_E, KEY_R, KEY_T, KEY_Y, KEY_LEFTSHIFT};
  std::vector<KeyAction> actions;
  std::vector<SeatKey> expected;
  // Overlapping presses and releases, as fast typing gives them.
  for (int round = 0; round < 60; ++round) {
    const int first = keys[round % 7];
    const int second = keys[(round + 3) % 7];
    for (const KeyAction action :
         {KeyAction{first, 1}, KeyAction{second, 1}, KeyAction{first, 0}, KeyAction{second, 0}}) {
      actions.push_back(action);
      expected.push_back({action.code, action.value == 1, {}, {}});
    }
  }
  const std::size_t mark = compositor->mark();
  typePaced(actions);
  EXPECT_EQ(seatKeysAfter(mark, expected.size()), expected);
}

// A keyboard is held from the start, once no key is down on it; until then
// the helper reads it beside the compositor, and a keystroke lets go of the
// user's modifier on the keyboard itself.
TEST_F(KernelInput, AKeyboardWithAKeyDownAtTheStartIsTakenOnceLetGoOfAndTypesMeanwhile) {
  keyboard->press(KEY_LEFTSHIFT);
  ASSERT_TRUE(compositor->readUntil(
      [&] { return compositor->seatDown() == std::set<int>{KEY_LEFTSHIFT}; }));
  start();
  const std::size_t mark = compositor->mark();
  helper->sendLine("paste");
  ASSERT_TRUE(compositor->readUntil([&] {
    const auto keys = compositor->since(mark);
    return std::any_of(keys.begin(), keys.end(),
                       [](const SeatKey& key) { return key.code == KEY_V && !key.down; });
  }));
  EXPECT_TRUE(compositor->readUntil([&] {
    return compositor->seatDown() == std::set<int>{KEY_LEFTSHIFT};
  })) << "Shift is not down again: "
      << ::testing::PrintToString(compositor->seatDown());
  for (const SeatKey& change : seatKeysSince(mark)) {
    if (change.code == KEY_V && change.down) {
      EXPECT_EQ(change.heldBefore, std::set<int>{KEY_LEFTCTRL});
      EXPECT_EQ(change.device, "test keyboard");
    }
  }
  keyboard->release(KEY_LEFTSHIFT);
  EXPECT_TRUE(compositor->readUntil([&] { return compositor->seatDown().empty(); }))
      << "Shift stayed down";
  EXPECT_EQ(linesToMarker(), (std::vector<std::string>{"kd 9 262401", "ku 9", "fl 56 256"}));
  waitHeld(*keyboard, kProbeKey);
}

TEST_F(KernelInput, AButtonHeldWhileTheMouseIsGivenBackIsReleasedForTheCompositor) {
  start();
  swallowAndWaitHeld(R"(swallow [{"buttons":[3]}])", HardwareKind::mouse);
  mouse->press(BTN_MIDDLE);
  ASSERT_TRUE(compositor->readUntil([&] { return compositor->seatDown().contains(BTN_MIDDLE); }));
  helper->sendLine("swallow []");
  compositor->readFor(milliseconds(300));
  mouse->release(BTN_MIDDLE);
  EXPECT_TRUE(compositor->readUntil([&] { return compositor->seatDown().empty(); }))
      << "the middle button stayed down";
}

// Each helper holds the keyboards; another helper's twin is read but never
// held, or each would hold the other's twins and twin them without end.
TEST_F(KernelInput, TwoHelpersAtOnceBothReportAndTheKeyboardIsTwinnedOnce) {
  start();
  waitHeld(*keyboard, kProbeKey);
  linesToMarker();
  HelperOptions options;
  options.controlled = false;
  options.executable = HELPER_PATH;
  HelperProcess second(options);
  ASSERT_EQ(second.nextLine(seconds(30)), "ready");
  compositor->readFor(milliseconds(500));
  const std::size_t mark = compositor->mark();
  keyboard->tap(KEY_A);
  const std::vector<SeatKey> seen = seatKeysAfter(mark, 2);
  ASSERT_EQ(seen, (std::vector<SeatKey>{{KEY_A, true}, {KEY_A, false}}));
  EXPECT_EQ(seen[0].device, "test keyboard (dictation-helper)");
  EXPECT_EQ(linesToMarker(), (std::vector<std::string>{line("kd", 0, kNoFlags), line("ku", 0)}));
  std::vector<std::string> secondLines;
  while (auto next = second.nextLine(seconds(10))) {
    if (*next == kMarkerLine) break;
    secondLines.push_back(*next);
  }
  EXPECT_EQ(secondLines, (std::vector<std::string>{line("kd", 0, kNoFlags), line("ku", 0),
                                                   line("kd", 107, kNoFlags)}));
}

TEST_F(KernelInput, ALockLedTheCompositorSetsOnTheTwinReachesTheKeyboardAndTheFlags) {
  start();
  swallowAndWaitHeld(kControlK);
  ASSERT_TRUE(compositor->setLed("test keyboard (dictation-helper)", LED_CAPSL, true));
  EXPECT_TRUE(compositor->readUntil([&] { return keyboard->ledLit(LED_CAPSL); }))
      << "the keyboard's Caps Lock LED stayed dark";
  keyboard->tap(KEY_A);
  EXPECT_EQ(linesToMarker(),
            (std::vector<std::string>{line("kd", 0, 0x10000 | kNoFlags), line("ku", 0)}));
}

TEST_F(KernelInput, InputPassesUnfilteredWhileTheParentDoesNotReadAndTheTapLearnsOfIt) {
  HelperOptions options;
  options.outputPipeSize = 4096;
  start(options);
  swallowAndWaitHeld(kControlK);
  // More report lines than the pipe holds, with nobody reading them.
  std::vector<KeyAction> actions;
  for (int round = 0; round < 400; ++round) actions.insert(actions.end(), {{KEY_J, 1}, {KEY_J, 0}});
  const std::size_t mark = compositor->mark();
  typePaced(actions);
  keyboard->send({{KEY_LEFTCTRL, 1}, {KEY_K, 1}, {KEY_K, 0}, {KEY_LEFTCTRL, 0}});
  // 800 key changes of J, then Control and K: the chord is not swallowed
  // while the helper cannot report.
  const std::vector<SeatKey> seen = seatKeysAfter(mark, 804);
  ASSERT_EQ(seen.size(), 804u);
  EXPECT_EQ(std::vector<SeatKey>(seen.end() - 4, seen.end()),
            (std::vector<SeatKey>{
                {KEY_LEFTCTRL, true}, {KEY_K, true}, {KEY_K, false}, {KEY_LEFTCTRL, false}}));
  bool switchedOff = false;
  while (auto next = helper->nextLine(seconds(10))) {
    if (*next == line("mods", kNoFlags)) {
      switchedOff = true;
      break;
    }
  }
  EXPECT_TRUE(switchedOff) << "no mods line after the unreported input";
  // Filtering again.
  const std::size_t after = compositor->mark();
  keyboard->send({{KEY_LEFTCTRL, 1}, {KEY_K, 1}, {KEY_K, 0}, {KEY_LEFTCTRL, 0}});
  EXPECT_EQ(seatKeysAfter(after, 2),
            (std::vector<SeatKey>{{KEY_LEFTCTRL, true}, {KEY_LEFTCTRL, false}}));
}

TEST_F(KernelInput, AKilledHelperLeavesNoKeyDownAndTheKeyboardFree) {
  start();
  swallowAndWaitHeld(kControlK);
  keyboard->send({{KEY_LEFTSHIFT, 1}, {KEY_A, 1}});
  ASSERT_TRUE(compositor->readUntil([&] {
    return compositor->seatDown() == std::set<int>{KEY_LEFTSHIFT, KEY_A};
  }));
  ::kill(helper->pid(), SIGKILL);
  helper->waitExit();
  EXPECT_TRUE(compositor->readUntil([&] { return compositor->seatDown().empty(); }))
      << "keys stayed down after the helper died";
  keyboard->send({{KEY_A, 0}, {KEY_LEFTSHIFT, 0}});
  const std::size_t mark = compositor->mark();
  keyboard->tap(KEY_X);
  const std::vector<SeatKey> seen = seatKeysAfter(mark, 2);
  ASSERT_EQ(seen, (std::vector<SeatKey>{{KEY_X, true}, {KEY_X, false}}));
  EXPECT_EQ(seen[0].device, "test keyboard");
}

int codeOf(keystroke_reports::Modifier modifier) {
  switch (modifier) {
    case keystroke_reports::Modifier::shift:
      return KEY_LEFTSHIFT;
    case keystroke_reports::Modifier::control:
      return KEY_LEFTCTRL;
    case keystroke_reports::Modifier::alt:
      return KEY_LEFTALT;
  }
  return 0;
}

std::set<int> codesOf(const std::vector<keystroke_reports::Modifier>& modifiers) {
  std::set<int> codes;
  for (const auto modifier : modifiers) codes.insert(codeOf(modifier));
  return codes;
}

// What the parent and the compositor see of "paste" and "enter"
// (keystroke_report_cases.h), with chords in force or not: the
// keystroke's own lines and the user's changes as made; where the user
// changes nothing meanwhile, the key with exactly its own modifiers, typed on
// the one device where the user's modifiers were let go of; and afterwards no
// key down anywhere.
TEST_F(KernelInput, KeystrokesCarryTheirOwnModifiersAndReportOnlyTheirOwnKeys) {
  start();
  for (const char* chords : {"swallow []", kControlK}) {
    swallowAndWaitHeld(chords);
    // The compositor opens the helper's keyboard before the first keystroke.
    compositor->readFor(milliseconds(100));
    for (const keystroke_reports::Case& keystroke : keystroke_reports::cases()) {
      SCOPED_TRACE(std::string(keystroke.name) + ", " + chords);
      const bool paste = keystroke_reports::isPaste(keystroke);
      const int key = paste ? KEY_V : KEY_ENTER;
      const std::vector<std::string> ownLines = keystroke_reports::keystrokeLines(keystroke);
      for (const auto modifier : keystroke.held) keyboard->press(codeOf(modifier));
      const std::set<int> held = codesOf(keystroke.held);
      ASSERT_TRUE(compositor->readUntil([&] { return compositor->seatDown() == held; }));
      const std::size_t mark = compositor->mark();
      helper->sendLine(keystroke.command);
      if (keystroke.during) {
        keyboard->send(
            {{codeOf(*keystroke.during), keystroke_reports::letsGoDuring(keystroke) ? 0 : 1}});
      }
      std::vector<std::string> lines;
      while (auto next = helper->nextLine(seconds(10))) {
        lines.push_back(*next);
        if (*next == ownLines.back()) break;
      }
      ASSERT_EQ(lines.empty() ? "" : lines.back(), ownLines.back())
          << "the keystroke was not reported: " << ::testing::PrintToString(lines);
      const auto keyUp = [&] {
        const auto keys = compositor->since(mark);
        return std::any_of(keys.begin(), keys.end(),
                           [&](const SeatKey& seen) { return seen.code == key && !seen.down; });
      };
      ASSERT_TRUE(compositor->readUntil(keyUp));
      const std::set<int> heldAfter = codesOf(keystroke_reports::heldAfter(keystroke));
      EXPECT_TRUE(compositor->readUntil([&] { return compositor->seatDown() == heldAfter; }))
          << "the user's modifiers are not down again: "
          << ::testing::PrintToString(compositor->seatDown());
      if (!keystroke.during) {
        const std::set<int> own = paste ? std::set<int>{KEY_LEFTCTRL} : std::set<int>{};
        const std::vector<SeatKey> seen = seatKeysSince(mark);
        for (const SeatKey& change : seen) {
          if (change.code == key && change.down) {
            EXPECT_EQ(change.heldBefore, own);
          }
          // One device, whose order the compositor keeps.
          EXPECT_EQ(change.device, seen.front().device) << ::testing::PrintToString(seen);
        }
      }
      for (const auto modifier : keystroke_reports::heldAfter(keystroke)) {
        keyboard->release(codeOf(modifier));
      }
      for (std::string& next : linesToMarker()) lines.push_back(std::move(next));
      EXPECT_EQ(keystroke_reports::withoutUserLines(lines, keystroke_reports::userLines(keystroke)),
                ownLines)
          << ::testing::PrintToString(lines);
      if (!keystroke.during) {
        EXPECT_EQ(lines, keystroke_reports::linesWithoutOverlap(keystroke));
      }
      EXPECT_TRUE(compositor->readUntil([&] { return compositor->seatDown().empty(); }))
          << ::testing::PrintToString(compositor->seatDown());
      // The twin lets go of the marker a moment after its report.
      EXPECT_TRUE(compositor->readUntil([&] { return compositor->kernelKeysDown().empty(); }))
          << ::testing::PrintToString(compositor->kernelKeysDown());
    }
  }
}

TEST(KernelInputPermission, SaysDeniedWhenNoDeviceCanBeRead) {
  int output[2];
  ASSERT_EQ(::pipe(output), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(output[1], STDOUT_FILENO);
    ::close(output[0]);
    // Nobody: the device nodes belong to root alone, and there is no display.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(126);
    ::setenv("WAYLAND_DISPLAY", "wayland-test", 1);
    ::execl(HELPER_PATH, HELPER_PATH, nullptr);
    ::_exit(127);
  }
  ::close(output[1]);
  std::string text;
  char buffer[256];
  for (ssize_t size; (size = ::read(output[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, size);
  ::close(output[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(text, "denied\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
