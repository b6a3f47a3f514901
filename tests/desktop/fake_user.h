// A user at the keyboard and mouse of the test desktop: key and button
// presses posted through XTEST on a connection of its own, each followed by
// XSync so that the server has it before the call returns.
//
// Threads: one test thread owns a FakeUser.
#pragma once

#include <X11/Xlib.h>

#include <initializer_list>
#include <string_view>
#include <vector>

#include "x_handles.h"

class FakeUser;

// Keys held down until this goes out of scope, then released in reverse.
class HeldKeys {
 public:
  HeldKeys(FakeUser& user, std::initializer_list<KeySym> keys);
  ~HeldKeys();
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;

 private:
  FakeUser& user_;
  std::vector<KeySym> keys_;
};

class FakeUser {
 public:
  // Opens $DISPLAY; fails the test when it cannot or XTEST is missing.
  FakeUser();

  void pressKeycode(unsigned keycode);
  void releaseKeycode(unsigned keycode);
  // The keycode the keyboard map gives keysym; fails the test when none.
  unsigned keycodeOf(KeySym keysym);
  void press(KeySym keysym);
  void release(KeySym keysym);
  void tap(KeySym keysym);
  // Types printable ASCII and '\n' key by key, holding Shift where the
  // keyboard map needs it, as a user would.
  void type(std::string_view text);
  [[nodiscard]] HeldKeys hold(std::initializer_list<KeySym> keys) { return {*this, keys}; }

  // Moves the pointer to a point of the screen.
  void moveTo(int x, int y);
  // Moves the pointer to the screen's bottom-right corner, where no test
  // window opens, with or without a window manager.
  void parkPointer();
  // X button numbers: 1 left, 2 middle, 3 right, 8 back, 9 forward.
  void pressButton(unsigned button);
  void releaseButton(unsigned button);
  void click(unsigned button);

 private:
  void sync();

  DisplayHandle display_;
};
