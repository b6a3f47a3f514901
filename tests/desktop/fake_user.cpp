#include "fake_user.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>

#include <gtest/gtest.h>

HeldKeys::HeldKeys(FakeUser& user, std::initializer_list<KeySym> keys) : user_(user), keys_(keys) {
  for (KeySym key : keys_) user_.press(key);
}

HeldKeys::~HeldKeys() {
  for (auto key = keys_.rbegin(); key != keys_.rend(); ++key) user_.release(*key);
}

FakeUser::FakeUser() : display_(openDisplay()) {
  int event, error, major, minor;
  if (!display_) {
    ADD_FAILURE() << "cannot open the display; DISPLAY=" << displayName();
  } else if (!XTestQueryExtension(display_.get(), &event, &error, &major, &minor)) {
    ADD_FAILURE() << "the display has no XTEST";
    display_.reset();
  }
}

void FakeUser::sync() {
  XSync(display_.get(), False);
}

void FakeUser::pressKeycode(unsigned keycode) {
  if (!display_) return;
  XTestFakeKeyEvent(display_.get(), keycode, True, CurrentTime);
  sync();
}

void FakeUser::releaseKeycode(unsigned keycode) {
  if (!display_) return;
  XTestFakeKeyEvent(display_.get(), keycode, False, CurrentTime);
  sync();
}

unsigned FakeUser::keycodeOf(KeySym keysym) {
  const unsigned keycode = display_ ? XKeysymToKeycode(display_.get(), keysym) : 0;
  if (keycode == 0) ADD_FAILURE() << "no key gives keysym 0x" << std::hex << keysym;
  return keycode;
}

void FakeUser::press(KeySym keysym) {
  if (const unsigned keycode = keycodeOf(keysym)) pressKeycode(keycode);
}

void FakeUser::release(KeySym keysym) {
  if (const unsigned keycode = keycodeOf(keysym)) releaseKeycode(keycode);
}

void FakeUser::tap(KeySym keysym) {
  press(keysym);
  release(keysym);
}

void FakeUser::type(std::string_view text) {
  for (const char c : text) {
    // Latin-1 keysyms are the characters' own codes.
    const KeySym keysym =
        c == '\n' ? XK_Return : static_cast<KeySym>(static_cast<unsigned char>(c));
    const unsigned keycode = keycodeOf(keysym);
    if (keycode == 0) return;
    const bool shifted = XkbKeycodeToKeysym(display_.get(), keycode, 0, 0) != keysym;
    if (shifted) press(XK_Shift_L);
    pressKeycode(keycode);
    releaseKeycode(keycode);
    if (shifted) release(XK_Shift_L);
  }
}

void FakeUser::moveTo(int x, int y) {
  if (!display_) return;
  XTestFakeMotionEvent(display_.get(), DefaultScreen(display_.get()), x, y, CurrentTime);
  sync();
}

void FakeUser::parkPointer() {
  if (!display_) return;
  const int screen = DefaultScreen(display_.get());
  moveTo(DisplayWidth(display_.get(), screen) - 1, DisplayHeight(display_.get(), screen) - 1);
}

void FakeUser::pressButton(unsigned button) {
  if (!display_) return;
  XTestFakeButtonEvent(display_.get(), button, True, CurrentTime);
  sync();
}

void FakeUser::releaseButton(unsigned button) {
  if (!display_) return;
  XTestFakeButtonEvent(display_.get(), button, False, CurrentTime);
  sync();
}

void FakeUser::click(unsigned button) {
  pressButton(button);
  releaseButton(button);
}
