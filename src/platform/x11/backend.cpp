// The X11 backend (see backend.h). Its state is the main thread's.
#include "platform/x11/backend.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include "platform/linux_desktop/keystroke_plan.h"
#include "platform/x11/display.h"
#include "platform/x11/input_thread.h"
#include "platform/x11/keyboard_devices.h"
#include "platform/x11/keyboard_map.h"

namespace platform::x11 {

using linux_desktop::EventHandover;
using linux_desktop::flagWord;
using linux_desktop::InputEvent;
using linux_desktop::keystrokeFlags;
using linux_desktop::ModifierChanges;
using linux_desktop::modifierChangesFor;
using linux_desktop::ModifierState;
using linux_desktop::usLatinCharacter;
using linux_desktop::xKeycodeFor;

namespace {

UniqueDisplay mainDisplay;
InputConnections pendingConnections;

// Modifier keys a posted key-down let go of or pressed, undone by its key-up,
// and the keys the XTEST device held before it.
ModifierChanges postedModifiers;
KeyDown xtestBefore{};

bool hasInputExtension(Display* display, int& opcode) {
  int event = 0;
  int error = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return false;
  int major = 2;
  int minor = 2;
  return XIQueryVersion(display, &major, &minor) == Success &&
         (major > 2 || (major == 2 && minor >= 2));
}

bool hasKeyboardExtension(Display* display, int* eventBase) {
  int opcode = 0;
  int error = 0;
  int major = XkbMajorVersion;
  int minor = XkbMinorVersion;
  return XkbQueryExtension(display, &opcode, eventBase, &error, &major, &minor);
}

bool hasTestExtension(Display* display) {
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  return XTestQueryExtension(display, &event, &error, &major, &minor);
}

// The keycode that types key: through the Latin letter it stands for where
// the layout has one, so that Control+V pastes in any layout with a Latin
// group; by position otherwise.
int postedKeycode(Display* display, std::uint16_t key) {
  if (const auto latin = usLatinCharacter(key)) {
    if (const KeyCode keycode = XKeysymToKeycode(display, static_cast<KeySym>(*latin))) {
      return keycode;
    }
  }
  return xKeycodeFor(key).value_or(0);
}

using linux_desktop::OwnKey;

OwnKey modifierKey(int keycode, bool press) {
  return {.code = keycode, .press = press, .report = {}};
}

void fakeKeys(Display* display, const std::vector<OwnKey>& keys) {
  for (const OwnKey& key : keys) {
    XTestFakeKeyEvent(display, static_cast<unsigned>(key.code), key.press ? True : False,
                      CurrentTime);
  }
}

}  // namespace

bool openInput() {
  installErrorHandler();
  UniqueDisplay main = openDisplay();
  InputConnections connections{.monitor = openDisplay(), .grabs = openDisplay()};
  if (!main || !connections.monitor || !connections.grabs) return false;
  int unusedBase = 0;
  if (!hasInputExtension(connections.monitor.get(), connections.inputExtensionOpcode) ||
      !hasKeyboardExtension(connections.monitor.get(), &connections.keyboardEventBase) ||
      !hasKeyboardExtension(main.get(), &unusedBase) || !hasTestExtension(main.get())) {
    return false;
  }
  mainDisplay = std::move(main);
  pendingConnections = std::move(connections);
  return true;
}

void startInput(EventHandover& handover, std::function<void()> wakeMain) {
  startInputThread(std::move(pendingConnections), handover, std::move(wakeMain));
}

bool keyIsDownNow(std::uint16_t key) {
  // The events read, not the server's state: a release the input thread has
  // not read yet is no missed release.
  const auto keycode = xKeycodeFor(key);
  return keycode && keyIsDownInReadEvents(*keycode);
}

FlagWord flagsNow() {
  char keys[32] = {};
  XQueryKeymap(mainDisplay.get(), keys);
  ModifierState state = heldModifiers(keyboardMap(), keys);
  XkbStateRec lock{};
  state.capsLocked = XkbGetState(mainDisplay.get(), XkbUseCoreKbd, &lock) == Success &&
                     (lock.locked_mods & LockMask) != 0;
  return flagWord(state);
}

// XTEST events carry no modifiers of their own: the application sees those
// the core keyboard holds. So a key-down first lets go of the modifiers the
// user holds that the keystroke must not carry and presses those it needs;
// its key-up undoes both, pressing again only what the user still holds. The
// input thread is told of every one of these events first, and reports the
// keystroke's own key alone.
void postKey(std::uint16_t key, bool down, FlagWord flags) {
  Display* display = mainDisplay.get();
  const int keycode = postedKeycode(display, key);
  if (keycode == 0) return;
  const InputEvent report{
      .type = down ? kEventKeyDown : kEventKeyUp, .keyCode = key, .flags = keystrokeFlags(flags)};
  const OwnKey keystrokeKey{.code = keycode, .press = down, .report = report};
  std::lock_guard xtest(xtestModifiersMutex());
  const KeyboardMap map = keyboardMap();
  const ModifierRoles& roles = map.roles;
  const KeyboardKeys keys = keyboardKeys(display);
  std::vector<OwnKey> typed;
  if (down) {
    for (const int stale : staleOnXtest(roles, keys)) typed.push_back(modifierKey(stale, false));
    postedModifiers = modifierChangesFor(roles, keys.core, flags);
    xtestBefore = keys.xtest;
    for (const int modifier : postedModifiers.release)
      typed.push_back(modifierKey(modifier, false));
    for (const int modifier : postedModifiers.press) typed.push_back(modifierKey(modifier, true));
    typed.push_back(keystrokeKey);
  } else {
    typed.push_back(keystrokeKey);
    for (const int modifier : postedModifiers.press) typed.push_back(modifierKey(modifier, false));
    for (const int modifier : pressAgain(postedModifiers.release, xtestBefore, keys.others)) {
      typed.push_back(modifierKey(modifier, true));
    }
    postedModifiers = {};
  }
  const std::uint64_t batch = expectOwnKeys(typed);
  fakeKeys(display, typed);
  XSync(display, False);
  typedOwnKeys(batch);
}

}  // namespace platform::x11
