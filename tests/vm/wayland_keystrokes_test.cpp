// The desktop helper's keystrokes under a real Wayland compositor inside the
// test machine: cage (wlroots) reads the kernel's devices through libinput,
// a keyboard made through uinput is the user's physical keyboard, and a
// native Wayland GTK window of the project's own takes the keystrokes. The
// compositor keeps the order of events within a device only, which no fake
// compositor can show.
//
// Threads: the test thread; udev, seatd, the compositor and the window are
// child processes of the test environment.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "desktop_window.h"
#include "display_test_support.h"
#include "fake_hardware.h"
#include "helper_process.h"

namespace {

using namespace std::chrono_literals;
using platform::Json;

constexpr auto kLineTimeout = 20s;
constexpr int kXKeycodeOffset = 8;
constexpr const char* kRuntimeDirectory = "/tmp/wayland-runtime";
constexpr const char* kControlK = R"(swallow [{"mods":262144,"keys":[40]}])";
// F13: tapped until it reaches the window, through the helper's twin while
// the helper holds the keyboard. F14, protocol key 107: marks a point in the
// report lines.
constexpr int kProbeKey = KEY_F13;
constexpr int kMarkerKey = KEY_F14;
constexpr const char* kMarkerLine = "ku 107";
// GDK's Shift, Control, Alt, Super (as Mod4 and as its own bit).
constexpr unsigned kModifierMask = 0x1 | 0x4 | 0x8 | 0x40 | 0x4000000;
constexpr unsigned kControlMask = 0x4;

int run(const std::vector<std::string>& argv) {
  int status = 0;
  ::waitpid(spawn(argv, "/tmp/run.out"), &status, 0);
  return status;
}

std::string contentsOf(const std::string& path) {
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

// udev, seatd and cage on a headless output with the pixman renderer, the
// uinput keyboard plugged in before cage starts, so that the seat has a
// keyboard from the first window on; for the whole test program.
class WaylandDesktop : public testing::Environment {
 public:
  static FakeHardware& keyboard() { return *keyboard_; }
  static std::string compositorLog() { return contentsOf("/tmp/cage.out"); }
  static pid_t compositor() { return cage_; }

  void SetUp() override {
    udev_ = spawn({"/lib/systemd/systemd-udevd"}, "/tmp/udevd.out");
    run({"/usr/bin/udevadm", "trigger", "--action=add"});
    run({"/usr/bin/udevadm", "settle", "--timeout=30"});
    keyboard_ = new FakeHardware(HardwareKind::keyboard, "user keyboard");
    run({"/usr/bin/udevadm", "settle", "--timeout=30"});
    seatd_ = spawn({"/usr/bin/env", "SEATD_VTBOUND=0", "seatd", "-u", "nobody", "-g", "nogroup"},
                   "/tmp/seatd.out");
    struct stat socket {};
    ASSERT_TRUE(within(30s, [&] { return ::stat("/run/seatd.sock", &socket) == 0; }))
        << "seatd did not start: " << contentsOf("/tmp/seatd.out");
    // cage refuses to run as root; its runtime directory is its user's.
    // WLR_LIBINPUT_NO_DEVICES stays unset: with it, the devices wlroots
    // opened at start reached the seat only with the next input event, and
    // the first window saw a seat without a keyboard and never got focus.
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_EQ(::mkdir(kRuntimeDirectory, 0700), 0);
    ASSERT_EQ(::chown(kRuntimeDirectory, nobody->pw_uid, nobody->pw_gid), 0);
    cage_ = spawn(
        {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "env",
         std::string("XDG_RUNTIME_DIR=") + kRuntimeDirectory, "WLR_BACKENDS=headless,libinput",
         "WLR_RENDERER=pixman", "LIBSEAT_BACKEND=seatd", "cage", "--", "sleep", "100000"},
        "/tmp/cage.out");
    const std::string display = std::string(kRuntimeDirectory) + "/wayland-0";
    ASSERT_TRUE(within(60s, [&] { return ::stat(display.c_str(), &socket) == 0; }))
        << "cage did not start: " << compositorLog();
    ::setenv("XDG_RUNTIME_DIR", kRuntimeDirectory, 1);
    ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    ::setenv("GDK_BACKEND", "wayland", 1);
    // No session bus here for the accessibility bridge to look for.
    ::setenv("NO_AT_BRIDGE", "1", 1);
    ::unsetenv("DISPLAY");
  }

  void TearDown() override { stopProcesses({cage_, seatd_, udev_}); }

 private:
  static inline FakeHardware* keyboard_ = nullptr;
  pid_t udev_ = -1;
  pid_t seatd_ = -1;
  static inline pid_t cage_ = -1;
};

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new WaylandDesktop);

// The keys down on every input device of the kernel (the user's keyboard,
// the helper's twins and its own keyboard), by device name; devices with
// none left out.
std::map<std::string, std::set<int>> kernelKeysDown() {
  std::map<std::string, std::set<int>> down;
  DIR* directory = ::opendir("/dev/input");
  if (directory == nullptr) return down;
  while (const dirent* entry = ::readdir(directory)) {
    if (std::string_view(entry->d_name).substr(0, 5) != "event") continue;
    const int fd = ::open((std::string("/dev/input/") + entry->d_name).c_str(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    char name[256] = {};
    unsigned char bits[KEY_CNT / 8 + 1] = {};
    ::ioctl(fd, EVIOCGNAME(sizeof name - 1), name);
    if (::ioctl(fd, EVIOCGKEY(sizeof bits), bits) >= 0) {
      for (int code = 0; code < KEY_CNT; ++code) {
        if ((bits[code / 8] >> (code % 8) & 1u) != 0) down[name].insert(code);
      }
    }
    ::close(fd);
  }
  ::closedir(directory);
  return down;
}

// The event nodes of the devices named name.
std::vector<std::string> nodesNamed(const std::string& name) {
  std::vector<std::string> nodes;
  DIR* directory = ::opendir("/dev/input");
  if (directory == nullptr) return nodes;
  while (const dirent* entry = ::readdir(directory)) {
    if (std::string_view(entry->d_name).substr(0, 5) != "event") continue;
    const std::string node = std::string("/dev/input/") + entry->d_name;
    const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    char found[256] = {};
    ::ioctl(fd, EVIOCGNAME(sizeof found - 1), found);
    ::close(fd);
    if (name == found) nodes.push_back(node);
  }
  ::closedir(directory);
  return nodes;
}

// Whether the compositor has opened the device named name: it sees the
// device's keys from then on. A device it has not opened yet loses them.
bool compositorReads(const std::string& name) {
  const std::vector<std::string> nodes = nodesNamed(name);
  if (nodes.empty()) return false;
  const std::string fds = "/proc/" + std::to_string(WaylandDesktop::compositor()) + "/fd";
  DIR* directory = ::opendir(fds.c_str());
  if (directory == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(directory)) {
    char target[256] = {};
    const std::string link = fds + "/" + entry->d_name;
    if (::readlink(link.c_str(), target, sizeof target - 1) <= 0) continue;
    found = found || std::find(nodes.begin(), nodes.end(), target) != nodes.end();
  }
  ::closedir(directory);
  return found;
}

// Whether another process holds the device with EVIOCGRAB.
bool grabbedElsewhere(const std::string& node) {
  const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool busy = ::ioctl(fd, EVIOCGRAB, 1) != 0;
  if (!busy) ::ioctl(fd, EVIOCGRAB, 0);
  ::close(fd);
  return busy;
}

EventPredicate keyPressOf(int code) {
  return [code](const Json& event) {
    return event.value("event", "") == "key" && event.value("type", "") == "press" &&
           event.value("keycode", 0) == code + kXKeycodeOffset;
  };
}

// Taps key until the window gets it: the way from the keyboard to the window
// is open (through the twin, once the helper holds the keyboard).
bool keyReachesWindow(DesktopWindow& window, int key) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    WaylandDesktop::keyboard().tap(key);
    if (window.waitFor(keyPressOf(key), 400ms)) return true;
  }
  return false;
}

// The flag word of the reports with the given keys held, and each key's
// protocol number.
std::uint64_t flagsOf(const std::set<int>& held) {
  static const std::map<int, std::uint64_t> bits = {{KEY_LEFTSHIFT, 0x20000 | 0x2},
                                                    {KEY_LEFTCTRL, 0x40000 | 0x1},
                                                    {KEY_LEFTALT, 0x80000 | 0x20},
                                                    {KEY_LEFTMETA, 0x100000 | 0x8}};
  std::uint64_t flags = 0x100;
  for (const int code : held) flags |= bits.at(code);
  return flags;
}

int protocolKeyOf(int code) {
  static const std::map<int, int> keys = {
      {KEY_LEFTSHIFT, 56}, {KEY_LEFTCTRL, 59}, {KEY_LEFTALT, 58}, {KEY_LEFTMETA, 55}};
  return keys.at(code);
}

std::string flagLine(int code, const std::set<int>& heldAfter) {
  return "fl " + std::to_string(protocolKeyOf(code)) + " " + std::to_string(flagsOf(heldAfter));
}

// Types the marker and drops the lines up to its report.
void skipToMarker(HelperProcess& helper) {
  WaylandDesktop::keyboard().tap(kMarkerKey);
  linesThrough(helper, kMarkerLine);
}

enum class Command : bool { paste, enter };

struct Keystroke {
  Command command;
  std::string text;  // what the entry holds afterwards
};

// Sends the command and checks what the window got: the key once, with
// exactly its own modifiers, and its effect.
void typeAndCheck(DesktopWindow& window, HelperProcess& helper, const Keystroke& keystroke) {
  const bool paste = keystroke.command == Command::paste;
  if (paste) {
    ASSERT_TRUE(window.command({{"command", "set-text"}, {"widget", "entry"}, {"text", ""}}));
    ASSERT_TRUE(window.command({{"command", "set-clipboard"}, {"text", keystroke.text}}));
  } else {
    ASSERT_TRUE(
        window.command({{"command", "set-text"}, {"widget", "entry"}, {"text", keystroke.text}}));
  }
  const std::size_t mark = window.events().size();
  helper.sendLine(paste ? "paste" : "enter");
  if (paste) {
    EXPECT_TRUE(window.waitFor(textIs("entry", keystroke.text), 20s))
        << describe(window.events(), mark);
  } else {
    const auto activated = window.waitFor(eventIs("activate"), 20s);
    EXPECT_TRUE(activated) << describe(window.events(), mark);
    if (activated) {
      EXPECT_EQ((*activated)["text"], keystroke.text);
    }
  }
  const int key = paste ? KEY_V : KEY_ENTER;
  int presses = 0;
  for (std::size_t at = mark; at < window.events().size(); ++at) {
    const Json& event = window.events()[at];
    if (!keyPressOf(key)(event)) continue;
    ++presses;
    EXPECT_EQ(event.value("state", 0u) & kModifierMask, paste ? kControlMask : 0u) << event.dump();
  }
  EXPECT_EQ(presses, 1) << describe(window.events(), mark);
}

struct WaylandCase {
  const char* name;
  Command command;
  std::vector<int> held;  // kernel codes the user holds on the keyboard, in order
};

TEST(Wayland, KeystrokesWhileTheUserHoldsModifiersCarryTheirOwnModifiersAndLeaveNoKeyDown) {
  const std::vector<WaylandCase> cases = {
      {"paste holding nothing", Command::paste, {}},
      {"paste holding Shift", Command::paste, {KEY_LEFTSHIFT}},
      {"paste holding Control", Command::paste, {KEY_LEFTCTRL}},
      {"paste holding Alt", Command::paste, {KEY_LEFTALT}},
      {"paste holding Super", Command::paste, {KEY_LEFTMETA}},
      {"paste holding Shift and Control", Command::paste, {KEY_LEFTSHIFT, KEY_LEFTCTRL}},
      {"enter holding nothing", Command::enter, {}},
      {"enter holding Shift", Command::enter, {KEY_LEFTSHIFT}},
      {"enter holding Control", Command::enter, {KEY_LEFTCTRL}},
      {"enter holding Alt", Command::enter, {KEY_LEFTALT}},
      {"enter holding Super", Command::enter, {KEY_LEFTMETA}},
      {"enter holding Shift and Control", Command::enter, {KEY_LEFTSHIFT, KEY_LEFTCTRL}},
  };
  DesktopWindow window(
      {"/usr/bin/python3", DESKTOP_WINDOWS_DIR "/gtk3_window.py", "Wayland keystrokes"});
  ASSERT_TRUE(window.waitFor(eventIs("ready"), 90s))
      << describe(window.events()) << WaylandDesktop::compositorLog();
  // A key from the user's keyboard first: the way to the window is open, and
  // the window has the serial of an input event, which a Wayland client
  // needs to own the clipboard.
  ASSERT_TRUE(keyReachesWindow(window, kProbeKey)) << WaylandDesktop::compositorLog();
  HelperProcess helper({.controlled = false, .executable = DESKTOP_HELPER_PATH});
  ASSERT_EQ(helper.nextLine(kLineTimeout), "ready");
  ASSERT_TRUE(within(30s, [] { return compositorReads("dictation-helper keyboard"); }))
      << "the compositor did not open the helper's keyboard";
  FakeHardware& keyboard = WaylandDesktop::keyboard();
  int round = 0;
  for (const char* chords : {"swallow []", kControlK}) {
    helper.sendLine(chords);
    // The helper holds the keyboard with chords or without.
    ASSERT_TRUE(within(20s, [&] { return grabbedElsewhere(keyboard.node()); }));
    ASSERT_TRUE(within(30s, [] { return compositorReads("user keyboard (dictation-helper)"); }))
        << "the compositor did not open the keyboard's twin";
    ASSERT_TRUE(keyReachesWindow(window, kProbeKey)) << "no key through the twin";
    skipToMarker(helper);
    for (const WaylandCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + chords);
      ++round;
      std::set<int> held;
      std::vector<std::string> userPresses;
      for (const int code : c.held) {
        keyboard.press(code);
        held.insert(code);
        userPresses.push_back(flagLine(code, held));
        ASSERT_TRUE(window.waitFor(keyPressOf(code), 20s)) << describe(window.events());
      }
      typeAndCheck(window, helper, {c.command, "pasted " + std::to_string(round)});
      const std::string ownUp = c.command == Command::paste ? "ku 9" : "ku 36";
      const std::string ownDown = c.command == Command::paste
                                      ? "kd 9 " + std::to_string(flagsOf({KEY_LEFTCTRL}))
                                      : "kd 36 256";
      std::vector<std::string> expected = userPresses;
      expected.insert(expected.end(), {ownDown, ownUp});
      EXPECT_EQ(linesThrough(helper, ownUp), expected);
      // The user's keys are down again where the compositor reads them.
      EXPECT_TRUE(within(10s, [&] {
        return kernelKeysDown()["user keyboard (dictation-helper)"] == held;
      })) << testing::PrintToString(kernelKeysDown());
      std::vector<std::string> userReleases;
      for (auto code = c.held.rbegin(); code != c.held.rend(); ++code) {
        keyboard.release(*code);
        held.erase(*code);
        userReleases.push_back(flagLine(*code, held));
      }
      // Afterwards no device holds a key: the keyboard, its twin, the
      // helper's keyboard.
      EXPECT_TRUE(within(10s, [] { return kernelKeysDown().empty(); }))
          << testing::PrintToString(kernelKeysDown());
      // The compositor lets go of them too: the next paste carries Control
      // alone.
      typeAndCheck(window, helper, {Command::paste, "then " + std::to_string(round)});
      userReleases.insert(userReleases.end(),
                          {"kd 9 " + std::to_string(flagsOf({KEY_LEFTCTRL})), "ku 9"});
      EXPECT_EQ(linesThrough(helper, "ku 9"), userReleases);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace
