// "Hardware" input devices made through uinput inside the test machine: to
// the helper and the compositor they look like a keyboard or mouse someone
// plugged in.
//
// Threads: the test thread.
#pragma once

#include <linux/input-event-codes.h>

#include <string>
#include <vector>

struct KeyAction {
  int code = 0;
  int value = 0;  // 1 press, 0 release, 2 auto-repeat
};

enum class HardwareKind : bool { keyboard, mouse };

class FakeHardware {
 public:
  FakeHardware(HardwareKind kind, const std::string& name);
  ~FakeHardware();
  FakeHardware(const FakeHardware&) = delete;
  FakeHardware& operator=(const FakeHardware&) = delete;

  // One report per action.
  void send(const std::vector<KeyAction>& actions);
  void press(int code) { send({{code, 1}}); }
  void release(int code) { send({{code, 0}}); }
  void tap(int code) { send({{code, 1}, {code, 0}}); }
  void move(int dx, int dy);
  const std::string& node() const { return node_; }
  bool ledLit(int led) const;

 private:
  int fd_ = -1;
  std::string node_;
};
