// The X11 backend (see backend.h). Its state is the main thread's.
#include "platform/x11/backend.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include "platform/linux_desktop/keystroke_plan.h"
#include "platform/x11/display.h"
#include "platform/x11/input_thread.h"
#include "platform/x11/keyboard_map.h"

namespace platform::x11 {

using linux_desktop::EventHandover;
using linux_desktop::flagWord;
using linux_desktop::ModifierChanges;
using linux_desktop::modifierChangesFor;
using linux_desktop::ModifierState;
using linux_desktop::usLatinCharacter;
using linux_desktop::xKeycodeFor;

namespace {

UniqueDisplay mainDisplay;
InputConnections pendingConnections;

// Modifier keys a posted key-down let go of or pressed, undone by its key-up.
ModifierChanges postedModifiers;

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

std::array<bool, 256> keysDown(Display* display) {
  char keys[32] = {};
  XQueryKeymap(display, keys);
  std::array<bool, 256> down{};
  for (int keycode = 0; keycode < 256; ++keycode) down[keycode] = keyIsDown(keys, keycode);
  return down;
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

void fakeKey(Display* display, int keycode, bool press) {
  XTestFakeKeyEvent(display, static_cast<unsigned>(keycode), press ? True : False, CurrentTime);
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
// the keyboard holds. So a key-down first lets go of the modifiers the user
// holds that the keystroke must not carry and presses those it needs; its
// key-up undoes both, so the user's own modifiers are down again afterwards.
void postKey(std::uint16_t key, bool down, FlagWord flags) {
  Display* display = mainDisplay.get();
  const int keycode = postedKeycode(display, key);
  if (keycode == 0) return;
  if (down) {
    postedModifiers = modifierChangesFor(keyboardMap().roles, keysDown(display), flags);
    for (const int modifier : postedModifiers.release) fakeKey(display, modifier, false);
    for (const int modifier : postedModifiers.press) fakeKey(display, modifier, true);
    fakeKey(display, keycode, true);
  } else {
    fakeKey(display, keycode, false);
    for (const int modifier : postedModifiers.press) fakeKey(display, modifier, false);
    for (const int modifier : postedModifiers.release) fakeKey(display, modifier, true);
    postedModifiers = {};
  }
  XSync(display, False);
}

}  // namespace platform::x11
