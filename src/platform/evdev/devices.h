// The kernel's input devices and the helper's virtual devices: opening,
// what a device can do, its key state, grabs, and writing events.
//
// Threads: a device is read and grabbed by the input thread only; its key
// and LED state may be asked from any thread.
#pragma once

#include <linux/input.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/evdev/input_translation.h"
#include "platform/evdev/unique_fd.h"

namespace platform::evdev {

inline constexpr const char* kInputDirectory = "/dev/input";

// The physical location the helper gives its own virtual devices, so that
// it never reads or holds them.
const std::string& ownPhys();

struct OpenedDevice {
  UniqueFd fd;
  // A second descriptor, never read, for asking the key and LED state:
  // asking it of the descriptor read drops the events of that kind still
  // queued there, which the reader then never sees.
  UniqueFd state;
  DeviceRoles roles;
  KeyBits keys;           // the keys it has
  bool writable = false;  // whether the helper may write events to it
  // A virtual device of another helper's (a twin or its keyboard): read, but
  // never held, or two helpers would each hold the other's twins and make
  // twins of them without end.
  bool anotherHelpers = false;
};
// A readable device whose keys or buttons are reported; none for other
// devices, the helper's own, and those it may not read.
std::optional<OpenedDevice> openDevice(const std::string& path);
// Whether the name is that of an event device node ("event3").
bool isEventNode(const std::string& name);

// The state now; asked of a descriptor that is read, the key events queued
// on it are dropped.
KeyBits keysDown(int fd);
bool capsLockLit(int fd);
enum class Grab : bool { release, take };
bool grabDevice(int fd, Grab grab);

// A virtual device that looks like the device behind fd to the compositor.
UniqueFd createTwin(int fd);
// A virtual keyboard with every key the key table knows.
UniqueFd createKeyboard();

// Writes the events and a report closing them, in one write.
void writeFrame(int fd, const std::vector<input_event>& events);

}  // namespace platform::evdev
