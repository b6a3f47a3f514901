// The desktop helper's keystrokes on a real Xorg server inside the test
// machine: a keyboard made through uinput is the user's physical keyboard,
// read by Xorg's evdev driver, and a GTK window of the project's own takes
// the keystrokes. The X server keeps a key state for each keyboard device,
// which Xvfb cannot show: the checks here read them all.
//
// Threads: the test thread; the X server, the window manager and the window
// are child processes of the test environment.
// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <linux/input.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "desktop_state.h"
#include "desktop_window.h"
#include "display_test_support.h"
#include "fake_hardware.h"
#include "helper_process.h"
#include "x_handles.h"

namespace {

using namespace std::chrono_literals;
using platform::Json;

constexpr auto kLineTimeout = 20s;
constexpr int kXKeycodeOffset = 8;

// Xorg on a dummy screen, with the uinput keyboard as its core keyboard
// through the evdev driver, and openbox; for the whole test program.
class XorgDesktop : public testing::Environment {
 public:
  static FakeHardware& keyboard() { return *keyboard_; }

  void SetUp() override {
    keyboard_ = new FakeHardware(HardwareKind::keyboard, "user keyboard");
    std::ofstream("/tmp/xorg.conf") << R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 16384
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 1024 768
  EndSubSection
EndSection
Section "InputDevice"
  Identifier "keyboard"
  Driver "evdev"
  Option "Device" ")" << keyboard_->node()
                                    << R"("
EndSection
Section "ServerLayout"
  Identifier "layout"
  Screen "screen"
  InputDevice "keyboard" "CoreKeyboard"
EndSection
)";
    xorg_ = spawn({"/usr/bin/Xorg", ":0", "-config", "/tmp/xorg.conf", "-nolisten", "tcp",
                   "-noreset", "vt7", "-novtswitch", "-logfile", "/tmp/Xorg.0.log"},
                  "/tmp/xorg.out");
    ::setenv("DISPLAY", ":0", 1);
    ASSERT_TRUE(within(60s, [] { return openDisplay() != nullptr; })) << "Xorg did not start";
    openbox_ = spawn({"/usr/bin/openbox", "--sm-disable"}, "/tmp/openbox.out");
    ASSERT_TRUE(within(30s, [] { return DesktopState().windowManagerRunning(); }))
        << "openbox did not start";
  }

  void TearDown() override { stopProcesses({openbox_, xorg_}); }

 private:
  static inline FakeHardware* keyboard_ = nullptr;
  pid_t xorg_ = -1;
  pid_t openbox_ = -1;
};

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new XorgDesktop);

// The keys down on the core keyboard and on each of its devices, by device
// name ("core" for the core keyboard); devices with none left out.
std::map<std::string, std::set<int>> keysDownByDevice() {
  std::map<std::string, std::set<int>> down;
  const DisplayHandle display = openDisplay();
  char core[32] = {};
  XQueryKeymap(display.get(), core);
  for (int keycode = 8; keycode < 256; ++keycode) {
    if ((static_cast<unsigned char>(core[keycode / 8]) >> (keycode % 8) & 1u) != 0) {
      down["core"].insert(keycode);
    }
  }
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display.get(), XIAllDevices, &count);
  for (int index = 0; index < count; ++index) {
    if (devices[index].use != XISlaveKeyboard) continue;
    XDevice* device = XOpenDevice(display.get(), static_cast<XID>(devices[index].deviceid));
    if (device == nullptr) continue;
    if (XDeviceState* state = XQueryDeviceState(display.get(), device)) {
      const auto* data = reinterpret_cast<const char*>(state->data);
      for (int at = 0; at < state->num_classes; ++at) {
        const auto* inputClass = reinterpret_cast<const XInputClass*>(data);
        if (inputClass->c_class == KeyClass) {
          const auto* keys = reinterpret_cast<const XKeyState*>(inputClass);
          for (int keycode = 8; keycode < 256; ++keycode) {
            if ((static_cast<unsigned char>(keys->keys[keycode / 8]) >> (keycode % 8) & 1u) != 0) {
              down[devices[index].name].insert(keycode);
            }
          }
        }
        data += inputClass->length;
      }
      XFreeDeviceState(state);
    }
    XCloseDevice(display.get(), device);
  }
  XIFreeDeviceInfo(devices);
  return down;
}

bool coreKeyboardHolds(const std::vector<int>& codes) {
  std::set<int> wanted;
  for (const int code : codes) wanted.insert(code + kXKeycodeOffset);
  const auto down = keysDownByDevice();
  const auto core = down.find("core");
  return (core == down.end() ? std::set<int>{} : core->second) == wanted;
}

// Puts text on the clipboard for one paste, and waits until its owner has
// the selection.
std::unique_ptr<DesktopWindow> clipboardOwner(const std::string& text) {
  auto owner = std::make_unique<DesktopWindow>(std::vector<std::string>{
      "/bin/sh", "-c", "printf %s \"$0\" | xclip -selection clipboard -loops 1", text});
  const DisplayHandle display = openDisplay();
  const Atom clipboard = XInternAtom(display.get(), "CLIPBOARD", False);
  EXPECT_TRUE(within(20s, [&] { return XGetSelectionOwner(display.get(), clipboard) != None; }));
  return owner;
}

struct XorgCase {
  const char* name;
  const char* command;
  std::vector<int> held;  // kernel codes the user holds on the keyboard
};

// Pastes and waits until the entry holds exactly text.
void pasteInto(DesktopWindow& window, HelperProcess& helper, const std::string& text) {
  ASSERT_TRUE(window.command({{"command", "set-text"}, {"widget", "entry"}, {"text", ""}}));
  const auto owner = clipboardOwner(text);
  helper.sendLine("paste");
  EXPECT_TRUE(window.waitFor(textIs("entry", text), 20s)) << describe(window.events());
}

TEST(Xorg, KeystrokesWhileTheUserHoldsModifiersOnAKeyboardLeaveNoKeyDownAnywhere) {
  const std::vector<XorgCase> cases = {
      {"paste holding nothing", "paste", {}},
      {"paste holding Shift", "paste", {KEY_LEFTSHIFT}},
      {"paste holding Control", "paste", {KEY_LEFTCTRL}},
      {"paste holding Alt", "paste", {KEY_LEFTALT}},
      {"paste holding Super", "paste", {KEY_LEFTMETA}},
      {"paste holding Shift and Control", "paste", {KEY_LEFTSHIFT, KEY_LEFTCTRL}},
      {"enter holding nothing", "enter", {}},
      {"enter holding Shift", "enter", {KEY_LEFTSHIFT}},
      {"enter holding Control", "enter", {KEY_LEFTCTRL}},
      {"enter holding Alt", "enter", {KEY_LEFTALT}},
      {"enter holding Super", "enter", {KEY_LEFTMETA}},
      {"enter holding Shift and Control", "enter", {KEY_LEFTSHIFT, KEY_LEFTCTRL}},
  };
  DesktopWindow window(Toolkit::gtk3, "Xorg keystrokes");
  ASSERT_TRUE(window.ready());
  HelperProcess helper({.controlled = false, .executable = DESKTOP_HELPER_PATH});
  ASSERT_EQ(helper.nextLine(kLineTimeout), "ready");
  FakeHardware& keyboard = XorgDesktop::keyboard();
  int round = 0;
  for (const XorgCase& c : cases) {
    SCOPED_TRACE(c.name);
    ++round;
    const bool paste = std::string_view(c.command) == "paste";
    for (const int code : c.held) keyboard.press(code);
    ASSERT_TRUE(within(10s, [&] { return coreKeyboardHolds(c.held); }))
        << testing::PrintToString(keysDownByDevice());
    if (paste) {
      pasteInto(window, helper, "pasted " + std::to_string(round));
    } else {
      ASSERT_TRUE(window.command({{"command", "set-text"}, {"widget", "entry"}, {"text", "sent"}}));
      helper.sendLine("enter");
      const auto activated = window.waitFor(eventIs("activate"), 20s);
      ASSERT_TRUE(activated) << describe(window.events());
      EXPECT_EQ((*activated)["text"], "sent");
    }
    // The application got the key with its own modifiers alone.
    const KeySym keysym = paste ? XK_v : XK_Return;
    const unsigned wanted = paste ? ControlMask : 0;
    const unsigned modifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
    bool sawKey = false;
    for (const Json& event : window.events()) {
      if (event.value("event", "") != "key" || event.value("type", "") != "press" ||
          event.value("keyval", 0L) != static_cast<long>(keysym)) {
        continue;
      }
      sawKey = true;
      EXPECT_EQ(event.value("state", 0u) & modifiers, wanted) << event.dump();
    }
    EXPECT_TRUE(sawKey) << describe(window.events());
    const std::vector<std::string> lines = linesThrough(helper, paste ? "ku 9" : "ku 36");
    // The user's modifiers are down again for the applications.
    EXPECT_TRUE(within(10s, [&] { return coreKeyboardHolds(c.held); }))
        << testing::PrintToString(keysDownByDevice());
    for (auto code = c.held.rbegin(); code != c.held.rend(); ++code) keyboard.release(*code);
    // Afterwards no device holds a key, the XTEST device included.
    EXPECT_TRUE(within(10s, [] { return keysDownByDevice().empty(); }))
        << testing::PrintToString(keysDownByDevice());
    unsigned char bits[KEY_CNT / 8 + 1] = {};
    const int fd = ::open(keyboard.node().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ::ioctl(fd, EVIOCGKEY(sizeof bits), bits);
    ::close(fd);
    EXPECT_EQ(std::count(std::begin(bits), std::end(bits), 0), static_cast<long>(sizeof bits))
        << "the keyboard's own key state holds a key";
    // The next paste carries its Control.
    pasteInto(window, helper, "then " + std::to_string(round));
    const std::vector<std::string> more = linesThrough(helper, "ku 9");
    // The reports: the user's modifiers, pressed and let go of, and the two
    // keystrokes' own lines.
    std::size_t userLines = 0;
    for (const auto* batch : {&lines, &more}) {
      for (const std::string& line : *batch) {
        if (line.starts_with("fl ")) ++userLines;
      }
    }
    EXPECT_EQ(userLines, 2 * c.held.size())
        << testing::PrintToString(lines) << testing::PrintToString(more);
  }
}

}  // namespace
