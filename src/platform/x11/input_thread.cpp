// The input thread (see input_thread.h). Its state below is its own, except
// what the shared mutex guards (the chords waiting to be claimed and the
// copy of the keyboard map that the main thread reads) and the atomic key
// state of the events read so far, which the main thread reads.
#include "platform/x11/input_thread.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/x11/grab_plan.h"

namespace platform::x11 {

using linux_desktop::EventHandover;
using linux_desktop::flagWord;
using linux_desktop::InputEvent;
using linux_desktop::keyEventFlags;
using linux_desktop::ModifierRole;
using linux_desktop::ModifierState;
using linux_desktop::protocolButton;
using linux_desktop::protocolKey;
using linux_desktop::protocolKeyOfRole;

namespace {

std::mutex sharedMutex;
std::optional<std::vector<SwallowChord>> pendingChords;  // guarded by sharedMutex
KeyboardMap sharedMap;                                   // guarded by sharedMutex
int wakeWrite = -1;
int wakeRead = -1;
std::array<std::atomic<bool>, 256> readKeysDown{};

struct InputThread {
  InputConnections connections;
  EventHandover* handover = nullptr;
  std::function<void()> wakeMain;
  KeyboardMap map;
  ModifierState modifiers;
  std::vector<SwallowChord> chords;
  // The key whose claimed press was swallowed and whose release has not come
  // yet; 0 when none. While it is set the keyboard is held by the grab and
  // frozen after each event until the decision on it.
  int swallowedKeycode = 0;
};

Display* monitorOf(InputThread& input) {
  return input.connections.monitor.get();
}

Display* grabsOf(InputThread& input) {
  return input.connections.grabs.get();
}

void hand(InputThread& input, const InputEvent& event) {
  if (input.handover->push(event) == EventHandover::Wake::yes) input.wakeMain();
}

bool capsLocked(Display* display) {
  XkbStateRec state{};
  if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return false;
  return (state.locked_mods & LockMask) != 0;
}

void readMap(InputThread& input) {
  input.map = readKeyboardMap(monitorOf(input));
  std::lock_guard lock(sharedMutex);
  sharedMap = input.map;
}

// What the user holds when the thread starts, so that the first events carry
// the right flags.
void readModifiers(InputThread& input) {
  char keys[32] = {};
  XQueryKeymap(monitorOf(input), keys);
  for (int keycode = 0; keycode < 256; ++keycode) {
    readKeysDown[keycode].store(keyIsDown(keys, keycode));
  }
  input.modifiers = heldModifiers(input.map, keys);
  input.modifiers.capsLocked = capsLocked(monitorOf(input));
}

bool isStateNotify(const InputThread& input, const XEvent& event) {
  return event.type == input.connections.keyboardEventBase &&
         reinterpret_cast<const XkbEvent&>(event).any.xkb_type == XkbStateNotify;
}

bool lockAfterThisKey(InputThread& input) {
  Display* display = monitorOf(input);
  // After a round trip everything the server sent for this key is queued.
  XSync(display, False);
  if (XQLength(display) == 0) return input.modifiers.capsLocked;
  XEvent next;
  XPeekEvent(display, &next);
  if (!isStateNotify(input, next)) return input.modifiers.capsLocked;
  return (reinterpret_cast<const XkbEvent&>(next).state.locked_mods & LockMask) != 0;
}

void handRawKey(InputThread& input, int keycode, bool press) {
  const bool inTable = keycode >= 0 && keycode < 256;
  const ModifierRole role = inTable ? input.map.roles[keycode] : ModifierRole::none;
  if (role == ModifierRole::none) {
    const std::uint16_t key = protocolKey(keycode);
    hand(input, {.type = press ? kEventKeyDown : kEventKeyUp,
                 .keyCode = key,
                 .flags = keyEventFlags(input.modifiers, key)});
    return;
  }
  if (role == ModifierRole::capsLock) {
    // The server sends the lock's change right behind the key's raw event,
    // if the key changed it; the state asked for now may already be that of
    // later keys.
    input.modifiers.capsLocked = lockAfterThisKey(input);
  } else {
    input.modifiers.held[static_cast<int>(role)] = press;
  }
  hand(input, {.type = kEventFlagsChanged,
               .keyCode = protocolKeyOfRole(role),
               .flags = flagWord(input.modifiers)});
}

// A press counts as read before the hand-over and a release after it: the
// main thread counts a release still in the hand-over as down, so it never
// finds a key up while an event it has been handed holds it down.
void onRawKey(InputThread& input, int keycode, bool press) {
  const bool inTable = keycode >= 0 && keycode < 256;
  if (inTable && press) readKeysDown[keycode].store(true);
  handRawKey(input, keycode, press);
  if (inTable && !press) readKeysDown[keycode].store(false);
}

void onRawButton(InputThread& input, int xButton, bool press) {
  const auto button = protocolButton(xButton);
  if (!button) return;
  hand(input, {.type = press ? kEventOtherMouseDown : kEventOtherMouseUp,
               .button = *button,
               .flags = flagWord(input.modifiers)});
}

struct EventData {
  Display* display;
  XGenericEventCookie* cookie;
  ~EventData() { XFreeEventData(display, cookie); }
};

void applyClaims(InputThread& input);

void onMonitorEvent(InputThread& input, XEvent& event) {
  Display* display = monitorOf(input);
  if (event.type == GenericEvent &&
      event.xcookie.extension == input.connections.inputExtensionOpcode &&
      XGetEventData(display, &event.xcookie)) {
    const EventData data{display, &event.xcookie};
    const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
    switch (event.xcookie.evtype) {
      case XI_RawKeyPress:
        onRawKey(input, raw->detail, true);
        break;
      case XI_RawKeyRelease:
        onRawKey(input, raw->detail, false);
        break;
      case XI_RawButtonPress:
        onRawButton(input, raw->detail, true);
        break;
      case XI_RawButtonRelease:
        onRawButton(input, raw->detail, false);
        break;
      default:
        break;
    }
    return;
  }
  if (event.type != input.connections.keyboardEventBase) return;
  const auto& xkb = reinterpret_cast<const XkbEvent&>(event);
  if (xkb.any.xkb_type == XkbStateNotify) {
    input.modifiers.capsLocked = (xkb.state.locked_mods & LockMask) != 0;
  } else if (xkb.any.xkb_type == XkbNewKeyboardNotify || xkb.any.xkb_type == XkbMapNotify) {
    const ModifierMasks before = input.map.masks;
    readMap(input);
    // The claims carry the modifier bits of the map they were made with; a
    // map that moves Alt, Super or Num Lock to another bit needs new ones.
    if (input.map.masks != before) applyClaims(input);
  }
}

Window rootOf(Display* display) {
  return DefaultRootWindow(display);
}

void allow(Display* display, int mode) {
  XAllowEvents(display, mode, CurrentTime);
  XFlush(display);
}

bool claimedKeyIsDown(Display* display, int keycode) {
  char keys[32] = {};
  XQueryKeymap(display, keys);
  return keyIsDown(keys, keycode);
}

// A key event on the grab connection: either a press that activated one of
// the chords' grabs (the keyboard is frozen until the decision), or, while a
// swallowed key is held, the next event of the keyboard.
void onClaimedKey(InputThread& input, const XKeyEvent& key, bool press) {
  Display* display = grabsOf(input);
  if (input.swallowedKeycode != 0) {
    if (static_cast<int>(key.keycode) == input.swallowedKeycode) {
      // Its repeats and its release are withheld too; the grab ends with
      // the release.
      if (!press) input.swallowedKeycode = 0;
      allow(display, press ? SyncKeyboard : AsyncKeyboard);
      return;
    }
    // Modifier keys stay with the grab: users let go of the modifiers
    // before the key, and passing one on would end the grab and let the
    // key's release through. The applications still learn the modifier state
    // from the server with their next event.
    const auto keycode = static_cast<int>(key.keycode);
    if (keycode < 256 && input.map.roles[keycode] != ModifierRole::none) {
      allow(display, SyncKeyboard);
      return;
    }
    // Any other key goes on to the application, and the keyboard is free
    // again: the grab cannot hold on to one key and let the rest through.
    input.swallowedKeycode = 0;
    allow(display, ReplayKeyboard);
    return;
  }
  if (!press) {
    allow(display, AsyncKeyboard);
    return;
  }
  const int keycode = static_cast<int>(key.keycode);
  const bool swallow =
      swallowsClaimedPress(input.chords, input.map.masks, ClaimKind::key, keycode, key.state,
                           [display](int other) { return claimedKeyIsDown(display, other); });
  if (!swallow) {
    allow(display, ReplayKeyboard);
    return;
  }
  input.swallowedKeycode = keycode;
  allow(display, SyncKeyboard);
}

void onClaimedButton(InputThread& input, const XButtonEvent& button) {
  Display* display = grabsOf(input);
  const bool swallow = swallowsClaimedPress(
      input.chords, input.map.masks, ClaimKind::button, static_cast<int>(button.button),
      button.state, [display](int keycode) { return claimedKeyIsDown(display, keycode); });
  // A swallowed press keeps the pointer until the button's release, which
  // is withheld with it.
  allow(display, swallow ? AsyncPointer : ReplayPointer);
}

void onGrabEvent(InputThread& input, XEvent& event) {
  switch (event.type) {
    case KeyPress:
      onClaimedKey(input, event.xkey, true);
      break;
    case KeyRelease:
      onClaimedKey(input, event.xkey, false);
      break;
    case ButtonPress:
      onClaimedButton(input, event.xbutton);
      break;
    default:
      break;
  }
}

void grab(Display* display, const Claim& claim, unsigned locks) {
  const Window root = rootOf(display);
  if (claim.kind == ClaimKind::key) {
    XGrabKey(display, claim.code, claim.modifiers | locks, root, False, GrabModeAsync,
             GrabModeSync);
  } else {
    XGrabButton(display, static_cast<unsigned>(claim.code), claim.modifiers | locks, root, False,
                ButtonPressMask | ButtonReleaseMask, GrabModeSync, GrabModeAsync, None, None);
  }
}

void ungrab(Display* display, const Claim& claim, unsigned locks) {
  const Window root = rootOf(display);
  if (claim.kind == ClaimKind::key) {
    XUngrabKey(display, claim.code, claim.modifiers | locks, root);
  } else {
    XUngrabButton(display, static_cast<unsigned>(claim.code), claim.modifiers | locks, root);
  }
}

// Replaces every grab by those of the current chords. A claim that another
// client holds in any of its lock combinations is let go of whole, so that
// no chord is left claimed in some lock states and not in others.
void applyClaims(InputThread& input) {
  Display* display = grabsOf(input);
  const Window root = rootOf(display);
  XUngrabKey(display, AnyKey, AnyModifier, root);
  XUngrabButton(display, AnyButton, AnyModifier, root);
  accessRefusedSince(display);
  const std::vector<unsigned> combinations = ignoredCombinations(input.map.masks);
  for (const Claim& claim : claimsFor(input.chords, input.map.masks)) {
    for (const unsigned locks : combinations) grab(display, claim, locks);
    if (!accessRefusedSince(display)) continue;
    for (const unsigned locks : combinations) ungrab(display, claim, locks);
    XSync(display, False);
  }
}

void takePendingChords(InputThread& input) {
  char bytes[64];
  while (::read(wakeRead, bytes, sizeof bytes) > 0) {
  }
  std::optional<std::vector<SwallowChord>> chords;
  {
    std::lock_guard lock(sharedMutex);
    chords.swap(pendingChords);
  }
  if (!chords) return;
  input.chords = std::move(*chords);
  applyClaims(input);
}

void serveQueued(InputThread& input) {
  XEvent event;
  while (XPending(monitorOf(input)) > 0) {
    XNextEvent(monitorOf(input), &event);
    onMonitorEvent(input, event);
  }
  while (XPending(grabsOf(input)) > 0) {
    XNextEvent(grabsOf(input), &event);
    onGrabEvent(input, event);
  }
}

[[noreturn]] void serve(InputThread* input) {
  // Chords the parent named before the thread ran.
  takePendingChords(*input);
  pollfd sources[3] = {
      {.fd = ConnectionNumber(monitorOf(*input)), .events = POLLIN, .revents = 0},
      {.fd = ConnectionNumber(grabsOf(*input)), .events = POLLIN, .revents = 0},
      {.fd = wakeRead, .events = POLLIN, .revents = 0},
  };
  for (;;) {
    serveQueued(*input);
    if (::poll(sources, 3, -1) < 0 && errno != EINTR) continue;
    if ((sources[2].revents & POLLIN) != 0) takePendingChords(*input);
  }
}

void selectInput(const InputConnections& connections) {
  Display* monitor = connections.monitor.get();
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XISetMask(bits, XI_RawButtonPress);
  XISetMask(bits, XI_RawButtonRelease);
  XIEventMask mask{.deviceid = XIAllMasterDevices, .mask_len = sizeof bits, .mask = bits};
  XISelectEvents(monitor, DefaultRootWindow(monitor), &mask, 1);
  XkbSelectEventDetails(monitor, XkbUseCoreKbd, XkbStateNotify, XkbModifierLockMask,
                        XkbModifierLockMask);
  XkbSelectEvents(monitor, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                  XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
  XSync(monitor, False);
}

}  // namespace

void startInputThread(InputConnections connections, EventHandover& handover,
                      std::function<void()> wakeMain) {
  int ends[2];
  if (::pipe(ends) != 0) return;
  for (const int end : ends) {
    ::fcntl(end, F_SETFD, FD_CLOEXEC);
    ::fcntl(end, F_SETFL, O_NONBLOCK);
  }
  wakeRead = ends[0];
  wakeWrite = ends[1];
  selectInput(connections);
  auto* input = new InputThread;
  input->connections = std::move(connections);
  input->handover = &handover;
  input->wakeMain = std::move(wakeMain);
  readMap(*input);
  readModifiers(*input);
  std::thread(serve, input).detach();
}

void claimChords(std::vector<SwallowChord> chords) {
  {
    std::lock_guard lock(sharedMutex);
    pendingChords = std::move(chords);
  }
  if (wakeWrite < 0) return;
  const char wake = 1;
  // A full pipe already holds a wake-up.
  [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &wake, 1);
}

bool keyIsDownInReadEvents(int keycode) {
  return keycode >= 0 && keycode < 256 && readKeysDown[keycode].load();
}

KeyboardMap keyboardMap() {
  std::lock_guard lock(sharedMutex);
  return sharedMap;
}

}  // namespace platform::x11
