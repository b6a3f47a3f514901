// The desktop helper's input side on a real X server: the lines it reports
// for what a user types and clicks, the chords it swallows from a real
// application, and the keystrokes it types into one.
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "desktop_state.h"
#include "desktop_window.h"
#include "fake_user.h"
#include "helper_process.h"
#include "keystroke_report_cases.h"
#include "x_handles.h"

namespace {

using platform::Json;
using namespace std::chrono_literals;

constexpr auto kLineTimeout = 10s;

// X modifier bits as the windows report them.
constexpr int kXShift = 1;
constexpr int kXControl = 4;

class DesktopHelper {
 public:
  DesktopHelper() : process_({.controlled = false, .executable = DESKTOP_HELPER_PATH}) {}

  // Waits for "ready"; false when the helper says anything else first.
  bool started() { return process_.nextLine(kLineTimeout) == "ready"; }
  HelperProcess& process() { return process_; }
  void send(std::string_view line) { process_.sendLine(line); }

  // The next count lines; fewer when the helper stops writing.
  std::vector<std::string> lines(std::size_t count) {
    std::vector<std::string> lines;
    while (lines.size() < count) {
      auto line = process_.nextLine(kLineTimeout);
      if (!line) break;
      lines.push_back(std::move(*line));
    }
    return lines;
  }

  // Lines up to the report of a tap of F12, which the caller made last:
  // everything the helper wrote for what came before, and nothing more.
  // retypeMarker, when given, types the marker again after each "mods" line,
  // which says that reports were dropped, the marker's perhaps among them.
  std::vector<std::string> linesBeforeMarker(const std::function<void()>& retypeMarker = {}) {
    std::vector<std::string> lines;
    while (auto line = process_.nextLine(kLineTimeout)) {
      if (retypeMarker && line->starts_with("mods ")) retypeMarker();
      if (*line == "kd 111 256") {
        process_.nextLine(kLineTimeout);  // its "ku"
        return lines;
      }
      lines.push_back(std::move(*line));
    }
    ADD_FAILURE() << "the marker's report never came";
    return lines;
  }

  // A reply to a spell request, proof that the helper still serves.
  bool answers() {
    send(R"(spell 7 {"words":["word"]})");
    while (auto line = process_.nextLine(kLineTimeout)) {
      if (line->starts_with("spell 7 ")) return true;
    }
    return false;
  }

 private:
  HelperProcess process_;
};

// Events of one key at a widget.
EventPredicate keyEvent(std::string_view type, KeySym keysym) {
  return [type = std::string(type), keysym](const Json& event) {
    return event.value("event", "") == "key" && event.value("type", "") == type &&
           event.value("keyval", 0L) == static_cast<long>(keysym);
  };
}

bool sawKey(const DesktopWindow& window, KeySym keysym) {
  for (const Json& event : window.events()) {
    if (event.value("event", "") == "key" &&
        event.value("keyval", 0L) == static_cast<long>(keysym)) {
      return true;
    }
  }
  return false;
}

std::string describe(const std::vector<Json>& events) {
  std::string text;
  for (const Json& event : events) text += event.dump() + "\n";
  return text;
}

// Taps a key count times as fast as the server takes them: the requests go
// out together and are waited for once.
void tapInOneGo(KeySym keysym, int count) {
  const DisplayHandle display = openDisplay();
  const KeyCode keycode = XKeysymToKeycode(display.get(), keysym);
  for (int tap = 0; tap < count; ++tap) {
    XTestFakeKeyEvent(display.get(), keycode, True, CurrentTime);
    XTestFakeKeyEvent(display.get(), keycode, False, CurrentTime);
  }
  XSync(display.get(), False);
}

// The key codes that report lines leave down: a "kd" without its "ku".
std::vector<int> reportedKeysLeftDown(const std::vector<std::string>& lines) {
  std::vector<int> down;
  for (const std::string& line : lines) {
    int code = 0;
    if (std::sscanf(line.c_str(), "kd %d", &code) == 1) {
      down.push_back(code);
    } else if (std::sscanf(line.c_str(), "ku %d", &code) == 1) {
      std::erase(down, code);
    }
  }
  return down;
}

void tapKeycode(FakeUser& user, unsigned keycode) {
  user.pressKeycode(keycode);
  user.releaseKeycode(keycode);
}

// The keys the server holds down, as every client sees them.
std::vector<int> keysDown() {
  const DisplayHandle display = openDisplay();
  char keys[32] = {};
  XQueryKeymap(display.get(), keys);
  std::vector<int> down;
  for (int keycode = 8; keycode < 256; ++keycode) {
    if ((static_cast<unsigned char>(keys[keycode / 8]) >> (keycode % 8) & 1u) != 0) {
      down.push_back(keycode);
    }
  }
  return down;
}

// ---------------------------------------------------------------------------
// Reports

struct ReportCase {
  const char* name;
  std::function<void(FakeUser&)> act;
  std::vector<std::string> lines;
};

void PrintTo(const ReportCase& c, std::ostream* out) {
  *out << c.name;
}

class Reports : public testing::TestWithParam<ReportCase> {};

TEST_P(Reports, LinesForWhatTheUserDoes) {
  DesktopHelper helper;
  ASSERT_TRUE(helper.started());
  FakeUser user;
  GetParam().act(user);
  user.tap(XK_F12);
  EXPECT_EQ(helper.linesBeforeMarker(), GetParam().lines);
}

const ReportCase kReportCases[] = {
    {"letter", [](FakeUser& user) { user.tap(XK_a); }, {"kd 0 256", "ku 0"}},
    {"shiftedLetter",
     [](FakeUser& user) {
       const HeldKeys shift = user.hold({XK_Shift_L});
       user.tap(XK_b);
     },
     {"fl 56 131330", "kd 11 131330", "ku 11", "fl 56 256"}},
    {"rightControlAndLeftOption",
     [](FakeUser& user) {
       const HeldKeys held = user.hold({XK_Control_R, XK_Alt_L});
       user.tap(XK_Return);
     },
     {"fl 62 270592", "fl 58 794912", "kd 36 794912", "ku 36", "fl 58 270592", "fl 62 256"}},
    {"superIsCommand",
     [](FakeUser& user) {
       const HeldKeys super = user.hold({XK_Super_L});
       user.tap(XK_v);
     },
     {"fl 55 1048840", "kd 9 1048840", "ku 9", "fl 55 256"}},
    {"keypadKeysCarryTheKeypadBit",
     [](FakeUser& user) { tapKeycode(user, 104); },  // keypad Enter
     {"kd 76 2097408", "ku 76"}},
    {"functionAndNavigationKeys",
     [](FakeUser& user) {
       user.tap(XK_F5);
       user.tap(XK_Insert);
       user.tap(XK_Left);
     },
     {"kd 96 256", "ku 96", "kd 114 256", "ku 114", "kd 123 256", "ku 123"}},
    {"keyWithoutACounterpartHasItsOwnCode",
     [](FakeUser& user) { tapKeycode(user, 107); },  // Print Screen
     {"kd 619 256", "ku 619"}},
    {"capsLockSetsItsBitUntilUnlocked",
     [](FakeUser& user) {
       user.tap(XK_Caps_Lock);
       user.tap(XK_a);
       user.tap(XK_Caps_Lock);
       user.tap(XK_a);
     },
     {"fl 57 65792", "fl 57 65792", "kd 0 65792", "ku 0", "fl 57 65792", "fl 57 256", "kd 0 256",
      "ku 0"}},
};

INSTANTIATE_TEST_SUITE_P(X11, Reports, testing::ValuesIn(kReportCases),
                         [](const auto& info) { return info.param.name; });

// Over a window, since the window manager takes clicks on the root window
// for its menus. The window manager holds each button press until it lets
// the application have it, so the buttons' lines may come after later keys':
// the test waits for the window to see the last button before its marker.
// The right button is left out: it opens the entry's menu.
TEST(Reports, ExtraButtonsOnly) {
  DesktopWindow window(Toolkit::gtk3, "Buttons");
  ASSERT_TRUE(window.ready());
  FakeUser user;
  ASSERT_TRUE(pointIntoMiddle(window, user)) << describe(window.events());
  DesktopHelper helper;
  ASSERT_TRUE(helper.started());
  for (const unsigned button : {1, 4, 5, 8, 9, 10, 2}) user.click(button);
  ASSERT_TRUE(window.waitFor([](const Json& event) {
    return event.value("event", "") == "button" && event.value("type", "") == "release" &&
           event.value("button", 0) == 2;
  })) << describe(window.events());
  user.tap(XK_F12);
  EXPECT_EQ(helper.linesBeforeMarker(), (std::vector<std::string>{"md 3", "mu 3", "md 4", "mu 4",
                                                                  "md 5", "mu 5", "md 2", "mu 2"}));
}

// ---------------------------------------------------------------------------
// Swallowing

struct SwallowCase {
  const char* name;
  Toolkit toolkit;
  const char* chords;
  std::function<void(FakeUser&)> act;
  std::vector<KeySym> withheld;  // never reach the entry
  std::vector<KeySym> passed;    // reach the entry
};

void PrintTo(const SwallowCase& c, std::ostream* out) {
  *out << c.name;
}

class Swallowing : public testing::TestWithParam<SwallowCase> {};

TEST_P(Swallowing, ChordsNeverReachTheApplication) {
  const SwallowCase& c = GetParam();
  DesktopWindow window(c.toolkit, "Swallow");
  ASSERT_TRUE(window.ready());
  DesktopHelper helper;
  ASSERT_TRUE(helper.started());
  helper.send(std::string("swallow ") + c.chords);
  ASSERT_TRUE(helper.answers());  // the chords are in force once the main queue ran them
  FakeUser user;
  c.act(user);
  // A last key, which must arrive without any modifier left down.
  user.tap(XK_z);
  const auto last = window.waitFor(keyEvent("press", XK_z));
  ASSERT_TRUE(last) << describe(window.events());
  EXPECT_EQ((*last)["state"].get<int>() & (kXShift | kXControl), 0);
  window.waitFor(keyEvent("release", XK_z));
  for (const KeySym keysym : c.withheld) {
    EXPECT_FALSE(sawKey(window, keysym)) << XKeysymToString(keysym) << "\n"
                                         << describe(window.events());
  }
  for (const KeySym keysym : c.passed) {
    EXPECT_TRUE(sawKey(window, keysym)) << XKeysymToString(keysym) << "\n"
                                        << describe(window.events());
  }
  EXPECT_EQ(keysDown(), std::vector<int>{});
}

const char kControlK[] = R"([{"mods":262144,"keys":[40]}])";

void tapControlK(FakeUser& user) {
  const HeldKeys control = user.hold({XK_Control_L});
  user.tap(XK_k);
}

const SwallowCase kSwallowCases[] = {
    {"chordKeyAndItsRelease", Toolkit::gtk3, kControlK, tapControlK, {XK_k}, {XK_Control_L}},
    {"modifierLetGoFirst",
     Toolkit::gtk3,
     kControlK,
     [](FakeUser& user) {
       user.press(XK_Control_L);
       user.press(XK_k);
       user.release(XK_Control_L);
       user.release(XK_k);
     },
     {XK_k},
     {XK_Control_L}},
    {"otherKeysPass",
     Toolkit::gtk3,
     kControlK,
     [](FakeUser& user) {
       const HeldKeys control = user.hold({XK_Control_L});
       user.tap(XK_j);
     },
     {},
     {XK_j}},
    {"extraModifierPasses",
     Toolkit::gtk3,
     kControlK,
     [](FakeUser& user) {
       const HeldKeys held = user.hold({XK_Control_L, XK_Shift_L});
       user.tap(XK_k);
     },
     {},
     {XK_K}},
    {"capsLockDoesNotMatter",
     Toolkit::gtk3,
     kControlK,
     [](FakeUser& user) {
       user.tap(XK_Caps_Lock);
       {
         const HeldKeys control = user.hold({XK_Control_L});
         user.tap(XK_k);
       }
       user.tap(XK_Caps_Lock);
     },
     {XK_k, XK_K},
     {}},
    {"twoKeysFromTheSecond",
     Toolkit::gtk3,
     R"([{"mods":0,"keys":[38,40]}])",
     [](FakeUser& user) {
       const HeldKeys j = user.hold({XK_j});
       user.tap(XK_k);
     },
     {XK_k},
     {XK_j}},
    {"emptyListSwallowsNothing", Toolkit::gtk3, "[]", tapControlK, {}, {XK_k}},
    {"gtk4ChordKeyAndItsRelease", Toolkit::gtk4, kControlK, tapControlK, {XK_k}, {XK_Control_L}},
    {"qt5ChordKeyAndItsRelease", Toolkit::qt5, kControlK, tapControlK, {XK_k}, {XK_Control_L}},
};

INSTANTIATE_TEST_SUITE_P(X11, Swallowing, testing::ValuesIn(kSwallowCases),
                         [](const auto& info) { return info.param.name; });

TEST(Swallowing, ReportedAllTheSame) {
  DesktopHelper helper;
  ASSERT_TRUE(helper.started());
  helper.send(std::string("swallow ") + kControlK);
  ASSERT_TRUE(helper.answers());
  FakeUser user;
  {
    const HeldKeys control = user.hold({XK_Control_L});
    user.tap(XK_k);
  }
  user.tap(XK_F12);
  EXPECT_EQ(helper.linesBeforeMarker(),
            (std::vector<std::string>{"fl 59 262401", "kd 40 262401", "ku 40", "fl 59 256"}));
}

// The server repeats a held key while its auto-repeat is on (the test
// desktop starts with it off); for the test's time it repeats after 100 ms,
// every 20 ms.
class ServerAutoRepeat {
 public:
  ServerAutoRepeat() : display_(openDisplay()) {
    XAutoRepeatOn(display_.get());
    XkbSetAutoRepeatRate(display_.get(), XkbUseCoreKbd, 100, 20);
    XSync(display_.get(), False);
  }
  ~ServerAutoRepeat() {
    XAutoRepeatOff(display_.get());
    XSync(display_.get(), False);
  }
  ServerAutoRepeat(const ServerAutoRepeat&) = delete;
  ServerAutoRepeat& operator=(const ServerAutoRepeat&) = delete;

 private:
  DisplayHandle display_;
};

int pressesOf(const DesktopWindow& window, KeySym keysym) {
  const auto& events = window.events();
  return static_cast<int>(std::count_if(
      events.begin(), events.end(), [&](const Json& e) { return keyEvent("press", keysym)(e); }));
}

// A swallowed key held down while the server repeats keys: the server gives
// each repeat as a release and a press, each press completes the chord again
// and stays with the helper, and the keyboard is free once the key is let go
// of. The reports give one press and one release per held key, repeats or
// not. A key that passes, held as long, shows that the server repeats.
TEST(Swallowing, TheRepeatsOfAHeldChordKeyNeverReachTheApplication) {
  DesktopWindow window(Toolkit::gtk3, "Swallow repeats");
  ASSERT_TRUE(window.ready());
  DesktopHelper helper;
  ASSERT_TRUE(helper.started());
  helper.send(std::string("swallow ") + kControlK);
  ASSERT_TRUE(helper.answers());
  const ServerAutoRepeat autoRepeat;
  FakeUser user;
  const auto started = std::chrono::steady_clock::now();
  {
    const HeldKeys control = user.hold({XK_Control_L});
    const HeldKeys j = user.hold({XK_j});
    for (int press = 0; press < 4; ++press) {
      ASSERT_TRUE(window.waitFor(keyEvent("press", XK_j))) << describe(window.events());
    }
  }
  const auto repeating = std::chrono::steady_clock::now() - started;
  {
    const HeldKeys control = user.hold({XK_Control_L});
    const HeldKeys k = user.hold({XK_k});
    // As long as J took to repeat three times, twice over.
    std::this_thread::sleep_for(2 * repeating);
  }
  user.tap(XK_z);
  ASSERT_TRUE(window.waitFor(keyEvent("release", XK_z))) << describe(window.events());
  user.tap(XK_F12);
  const std::vector<std::string> lines = helper.linesBeforeMarker();
  // One press and one release of each held key, as for any held key.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "kd 40 262401"), 1)
      << testing::PrintToString(lines);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ku 40"), 1) << testing::PrintToString(lines);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "kd 38 262401"), 1)
      << testing::PrintToString(lines);
  EXPECT_GE(pressesOf(window, XK_j), 4);
  EXPECT_FALSE(sawKey(window, XK_k)) << describe(window.events());
  EXPECT_EQ(pressesOf(window, XK_z), 1);
  EXPECT_EQ(keysDown(), std::vector<int>{});
}

TEST(Swallowing, ButtonChord) {
  DesktopWindow window(Toolkit::gtk3, "Buttons");
  ASSERT_TRUE(window.ready());
  DesktopHelper helper;
  ASSERT_TRUE(helper.started());
  FakeUser user;
  ASSERT_TRUE(pointIntoMiddle(window, user)) << describe(window.events());
  helper.send(R"(swallow [{"mods":0,"buttons":[3]}])");  // the back button
  ASSERT_TRUE(helper.answers());
  user.click(8);
  user.click(2);
  const auto middle = window.waitFor([](const Json& event) {
    return event.value("event", "") == "button" && event.value("type", "") == "release" &&
           event.value("button", 0) == 2;
  });
  ASSERT_TRUE(middle) << describe(window.events());
  for (const Json& event : window.events()) {
    EXPECT_FALSE(event.value("event", "") == "button" && event.value("button", 0) == 8)
        << describe(window.events());
  }
}

// Another client holds Control+K: the helper claims what it can, keeps
// serving, and the other chord is still swallowed.
TEST(Swallowing, AChordAnotherClientHoldsIsLeftToIt) {
  DesktopWindow window(Toolkit::gtk3, "Conflict");
  ASSERT_TRUE(window.ready());
  const DisplayHandle other = openDisplay();
  const Window root = DefaultRootWindow(other.get());
  const KeyCode k = XKeysymToKeycode(other.get(), XK_k);
  XGrabKey(other.get(), k, ControlMask, root, False, GrabModeAsync, GrabModeAsync);
  XSync(other.get(), False);

  DesktopHelper helper;
  ASSERT_TRUE(helper.started());
  helper.send(R"(swallow [{"mods":262144,"keys":[40]},{"mods":262144,"keys":[38]}])");
  ASSERT_TRUE(helper.answers());
  FakeUser user;
  {
    const HeldKeys control = user.hold({XK_Control_L});
    user.tap(XK_j);
    user.tap(XK_k);
  }
  user.tap(XK_z);
  ASSERT_TRUE(window.waitFor(keyEvent("press", XK_z))) << describe(window.events());
  EXPECT_FALSE(sawKey(window, XK_j)) << describe(window.events());
  XEvent event;
  EXPECT_TRUE(XCheckTypedEvent(other.get(), KeyPress, &event)) << "the other client's grab";
  EXPECT_TRUE(helper.answers());
}

// Moves the Super keys to another modifier bit, as a layout switch or
// xmodmap may; the helper must claim its chords with the new bit.
TEST(Swallowing, FollowsTheModifierMap) {
  DesktopWindow window(Toolkit::gtk3, "Modifier map");
  ASSERT_TRUE(window.ready());
  DesktopHelper helper;
  ASSERT_TRUE(helper.started());
  helper.send(R"(swallow [{"mods":1048576,"keys":[40]}])");  // Command+K
  ASSERT_TRUE(helper.answers());

  const DisplayHandle display = openDisplay();
  const ModifierMapHandle map(XGetModifierMapping(display.get()));
  ASSERT_NE(map, nullptr);
  const int perModifier = map->max_keypermod;
  for (int key = 0; key < perModifier; ++key) {
    KeyCode& mod4 = map->modifiermap[Mod4MapIndex * perModifier + key];
    KeyCode& mod3 = map->modifiermap[Mod3MapIndex * perModifier + key];
    ASSERT_EQ(mod3, 0) << "Mod3 is in use";
    const KeySym symbol = XkbKeycodeToKeysym(display.get(), mod4, 0, 0);
    if (symbol == XK_Super_L || symbol == XK_Super_R) std::swap(mod3, mod4);
  }
  ASSERT_EQ(XSetModifierMapping(display.get(), map.get()), MappingSuccess);
  XSync(display.get(), False);

  // The helper reads the map change before this key, which it reports.
  FakeUser user;
  user.tap(XK_F12);
  helper.linesBeforeMarker();
  {
    const HeldKeys super = user.hold({XK_Super_L});
    user.tap(XK_k);
  }
  user.tap(XK_z);
  const auto last = window.waitFor(keyEvent("press", XK_z));
  ASSERT_TRUE(last) << describe(window.events());
  EXPECT_EQ((*last)["state"].get<int>() & Mod3Mask, 0);
  EXPECT_FALSE(sawKey(window, XK_k)) << describe(window.events());
  EXPECT_EQ(keysDown(), std::vector<int>{});
}

// ---------------------------------------------------------------------------
// Keystrokes

// Puts text on the clipboard; the owner serves one paste and exits.
DesktopWindow clipboardOwner(const std::string& text) {
  return DesktopWindow(
      {"/bin/sh", "-c", "printf %s \"$0\" | xclip -selection clipboard -loops 1", text});
}

// xclip takes the selection a moment after it starts; a paste before that
// would find the clipboard empty.
bool waitForClipboardOwner() {
  const DisplayHandle display = openDisplay();
  const Atom clipboard = XInternAtom(display.get(), "CLIPBOARD", False);
  const auto deadline = std::chrono::steady_clock::now() + kLineTimeout;
  while (XGetSelectionOwner(display.get(), clipboard) == None) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

struct PasteCase {
  const char* name;
  Toolkit toolkit;
  std::vector<KeySym> held;
};

void PrintTo(const PasteCase& c, std::ostream* out) {
  *out << c.name;
}

class Paste : public testing::TestWithParam<PasteCase> {};

TEST_P(Paste, TypesTheClipboardWhateverTheUserHolds) {
  DesktopWindow window(GetParam().toolkit, "Paste");
  ASSERT_TRUE(window.ready());
  DesktopHelper helper;
  ASSERT_TRUE(helper.started());
  DesktopWindow owner = clipboardOwner("pasted text");
  FakeUser user;
  std::vector<int> heldKeycodes;
  for (const KeySym keysym : GetParam().held) {
    user.press(keysym);
    heldKeycodes.push_back(static_cast<int>(user.keycodeOf(keysym)));
  }
  // The owner has the selection once xclip waits for requests; a paste before
  // that finds nothing, so wait for the owner on the server.
  ASSERT_TRUE(waitForClipboardOwner());
  helper.send("paste");
  EXPECT_TRUE(window.waitFor(textIs("entry", "pasted text"))) << describe(window.events());
  // The application may have the text before the helper has let go of the
  // keystroke's keys; a paste read before the end of input is typed whole
  // before the helper exits.
  helper.process().closeStdin();
  EXPECT_EQ(helper.process().waitExit(), 0);
  // What the user holds is down again, and nothing else.
  EXPECT_EQ(keysDown(), heldKeycodes);
  for (const KeySym keysym : GetParam().held) user.release(keysym);
  EXPECT_EQ(keysDown(), std::vector<int>{});
}

const PasteCase kPasteCases[] = {
    {"nothingHeld", Toolkit::gtk3, {}},
    {"shiftHeld", Toolkit::gtk3, {XK_Shift_L}},
    {"optionAndShiftHeld", Toolkit::gtk3, {XK_Shift_L, XK_Alt_L}},
    {"controlHeld", Toolkit::gtk3, {XK_Control_L}},
    {"gtk4ShiftHeld", Toolkit::gtk4, {XK_Shift_L}},
    {"qt5ShiftHeld", Toolkit::qt5, {XK_Shift_L}},
};

INSTANTIATE_TEST_SUITE_P(X11, Paste, testing::ValuesIn(kPasteCases),
                         [](const auto& info) { return info.param.name; });

// zenity, which nobody here wrote, takes the paste and the user's Return.
TEST(Keystrokes, PasteIntoZenity) {
  DesktopWindow zenity(zenityEntry("Zenity paste"));
  DesktopState desktop;
  ASSERT_TRUE(desktop.waitForActiveWindowOf(zenity.pid(), DesktopWindow::kStartTimeout));
  DesktopHelper helper;
  ASSERT_TRUE(helper.started());
  DesktopWindow owner = clipboardOwner("pasted into zenity");
  ASSERT_TRUE(waitForClipboardOwner());
  FakeUser user;
  {
    const HeldKeys shift = user.hold({XK_Shift_L});
    helper.send("paste");
    // The helper reports its own keystroke once it has typed it.
    std::optional<std::string> line;
    while ((line = helper.process().nextLine(kLineTimeout)) && *line != "ku 9") {
    }
    ASSERT_TRUE(line);
  }
  user.tap(XK_Return);
  const auto output = zenity.waitFor(eventIs("output"));
  ASSERT_TRUE(output);
  EXPECT_EQ((*output)["text"], "pasted into zenity");
}

TEST(Keystrokes, EnterActivatesTheEntryWhileTheUserHoldsSuper) {
  DesktopWindow window(Toolkit::gtk3, "Enter");
  ASSERT_TRUE(window.ready());
  ASSERT_TRUE(window.command({{"command", "set-text"}, {"widget", "entry"}, {"text", "sent"}}));
  DesktopHelper helper;
  ASSERT_TRUE(helper.started());
  FakeUser user;
  const HeldKeys super = user.hold({XK_Super_L});
  helper.send("enter");
  const auto activated = window.waitFor(eventIs("activate"));
  ASSERT_TRUE(activated) << describe(window.events());
  EXPECT_EQ((*activated)["text"], "sent");
  // The helper reports its own keystroke alone: Super, lifted and put back
  // around it, stays held as far as the reports go.
  EXPECT_EQ(helper.lines(3), (std::vector<std::string>{"fl 55 1048840", "kd 36 256", "ku 36"}));
}

// What the parent sees of "paste" and "enter" (keystroke_report_cases.h), on
// an X server where the user's keys come through XTEST like the helper's.
class KeystrokeReports : public testing::TestWithParam<keystroke_reports::Case> {};

KeySym keysymOf(keystroke_reports::Modifier modifier) {
  switch (modifier) {
    case keystroke_reports::Modifier::shift:
      return XK_Shift_L;
    case keystroke_reports::Modifier::control:
      return XK_Control_L;
    case keystroke_reports::Modifier::alt:
      return XK_Alt_L;
  }
  return NoSymbol;
}

TEST_P(KeystrokeReports, TheKeystrokesOwnLinesAndTheUsersChangesAsMade) {
  const keystroke_reports::Case& c = GetParam();
  DesktopHelper helper;
  ASSERT_TRUE(helper.started());
  FakeUser user;
  for (const auto modifier : c.held) user.press(keysymOf(modifier));
  const std::vector<std::string> keystroke = keystroke_reports::keystrokeLines(c);
  helper.send(c.command);
  if (c.during) {
    if (keystroke_reports::letsGoDuring(c)) {
      user.release(keysymOf(*c.during));
    } else {
      user.press(keysymOf(*c.during));
    }
  }
  // The user lets go once the keystroke is reported.
  std::vector<std::string> lines;
  while (auto line = helper.process().nextLine(kLineTimeout)) {
    lines.push_back(*line);
    if (*line == keystroke.back()) break;
  }
  for (const auto modifier : keystroke_reports::heldAfter(c)) user.release(keysymOf(modifier));
  user.tap(XK_F12);
  for (std::string& line : helper.linesBeforeMarker()) lines.push_back(std::move(line));
  EXPECT_EQ(keystroke_reports::withoutUserLines(lines, keystroke_reports::userLines(c)), keystroke)
      << testing::PrintToString(lines);
  if (!c.during) {
    EXPECT_EQ(lines, keystroke_reports::linesWithoutOverlap(c));
    EXPECT_EQ(keysDown(), std::vector<int>{});
  }
}

INSTANTIATE_TEST_SUITE_P(X11, KeystrokeReports, testing::ValuesIn(keystroke_reports::cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys that overlap (the next pressed before the last is let go), sent
// faster than the helper reports them: the server has long seen each release
// when the helper reports the next press, yet each release is reported once,
// in its place.
TEST(Reports, OverlappingKeysInABurst) {
  DesktopHelper helper;
  ASSERT_TRUE(helper.started());
  constexpr int kRollovers = 300;
  {
    const DisplayHandle display = openDisplay();
    const KeyCode a = XKeysymToKeycode(display.get(), XK_a);
    const KeyCode b = XKeysymToKeycode(display.get(), XK_b);
    for (int rollover = 0; rollover < kRollovers; ++rollover) {
      XTestFakeKeyEvent(display.get(), a, True, CurrentTime);
      XTestFakeKeyEvent(display.get(), b, True, CurrentTime);
      XTestFakeKeyEvent(display.get(), a, False, CurrentTime);
      XTestFakeKeyEvent(display.get(), b, False, CurrentTime);
    }
    XSync(display.get(), False);
  }
  std::vector<std::string> expected;
  for (int rollover = 0; rollover < kRollovers; ++rollover) {
    expected.insert(expected.end(), {"kd 0 256", "kd 11 256", "ku 0", "ku 11"});
  }
  FakeUser user;
  user.tap(XK_F12);
  EXPECT_EQ(helper.linesBeforeMarker(), expected);
}

// ---------------------------------------------------------------------------
// The keyboard whatever happens to the helper

TEST(Keyboard, KeepsWorkingWhenTheHelperIsKilledInTheMiddleOfAChord) {
  DesktopWindow window(Toolkit::gtk3, "Killed");
  ASSERT_TRUE(window.ready());
  DesktopHelper helper;
  ASSERT_TRUE(helper.started());
  helper.send(std::string("swallow ") + kControlK);
  ASSERT_TRUE(helper.answers());
  FakeUser user;
  user.press(XK_Shift_L);
  user.press(XK_Control_L);
  user.release(XK_Shift_L);
  user.press(XK_k);  // swallowed: the helper's grab holds the keyboard
  ::kill(helper.process().pid(), SIGKILL);
  EXPECT_EQ(helper.process().waitExit(), 128 + SIGKILL);
  user.release(XK_k);
  user.release(XK_Control_L);
  user.type("abc");
  EXPECT_TRUE(window.waitFor(textIs("entry", "abc"))) << describe(window.events());
  EXPECT_EQ(keysDown(), std::vector<int>{});
}

// While the parent reads nothing, the helper's output stops, but the user's
// keyboard does not: keys reach the application and chords are still
// swallowed. Once the parent reads again, the helper says what the modifiers
// are, having missed events meanwhile.
TEST(Keyboard, NeverWaitsForAParentThatStopsReading) {
  DesktopHelper helper;
  ASSERT_TRUE(helper.started());
  helper.send(std::string("swallow ") + kControlK);
  ASSERT_TRUE(helper.answers());
  FakeUser user;
  // Far more lines than the output pipe and the helper's own queue hold,
  // typed while no application has the focus.
  constexpr int kTaps = 12'000;
  tapInOneGo(XK_F5, kTaps);
  DesktopWindow window(Toolkit::gtk3, "Stalled");
  ASSERT_TRUE(window.ready());
  {
    const HeldKeys control = user.hold({XK_Control_L});
    user.tap(XK_k);
  }
  user.type("ab");
  EXPECT_TRUE(window.waitFor(textIs("entry", "ab"))) << describe(window.events());
  EXPECT_FALSE(sawKey(window, XK_k));

  // Everything typed since the queue filled up was dropped, the marker
  // included; once the parent reads, the helper says so with "mods".
  int reports = 0;
  std::optional<std::string> line;
  while ((line = helper.process().nextLine(kLineTimeout)) && !line->starts_with("mods ")) {
    ++reports;
  }
  EXPECT_TRUE(line) << "no mods line after " << reports << " reports";
  EXPECT_LT(reports, 2 * kTaps);
  // Events the helper had not yet taken from the X server when the parent
  // read again (many, when the build is slow) come after "mods", and may fill
  // the queue again, the marker's report with them: another "mods" says so,
  // and the marker is typed again. Only keys typed here, none left down.
  user.tap(XK_F12);
  const std::vector<std::string> late = helper.linesBeforeMarker([&] { user.tap(XK_F12); });
  EXPECT_EQ(reportedKeysLeftDown(late), std::vector<int>{});
  for (const std::string& line : late) {
    EXPECT_THAT(line, testing::MatchesRegex("(fl|mods) .*|k[du] (96|40|0|11)( .*)?|ku 111"));
  }
  EXPECT_TRUE(helper.answers());
}

}  // namespace
