#include "platform/x11/keyboard_devices.h"

#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>

#include <memory>
#include <string_view>
#include <vector>

#include "platform/x11/keyboard_map.h"

namespace platform::x11 {

namespace {

constexpr std::string_view kXtestSuffix = " XTEST keyboard";

struct DeviceInfoFree {
  void operator()(XIDeviceInfo* info) const { XIFreeDeviceInfo(info); }
};
struct DeviceStateFree {
  void operator()(XDeviceState* state) const { XFreeDeviceState(state); }
};

struct Slaves {
  int xtest = 0;
  std::vector<int> others;
};

// The core keyboard is the master XTEST types through: the first one.
Slaves coreKeyboardSlaves(Display* display) {
  int count = 0;
  const std::unique_ptr<XIDeviceInfo[], DeviceInfoFree> devices(
      XIQueryDevice(display, XIAllDevices, &count));
  Slaves slaves;
  if (!devices) return slaves;
  int core = 0;
  for (int index = 0; index < count && core == 0; ++index) {
    if (devices[index].use == XIMasterKeyboard) core = devices[index].deviceid;
  }
  for (int index = 0; index < count; ++index) {
    const XIDeviceInfo& device = devices[index];
    if (device.use != XISlaveKeyboard || device.attachment != core) continue;
    if (std::string_view(device.name).ends_with(kXtestSuffix)) {
      slaves.xtest = device.deviceid;
    } else {
      slaves.others.push_back(device.deviceid);
    }
  }
  return slaves;
}

// Adds the keys down on one device to down.
void addDeviceKeys(Display* display, int id, KeyDown& down) {
  XDevice* device = XOpenDevice(display, static_cast<XID>(id));
  if (device == nullptr) return;
  const std::unique_ptr<XDeviceState, DeviceStateFree> state(XQueryDeviceState(display, device));
  if (state) {
    const auto* data = reinterpret_cast<const char*>(state->data);
    for (int index = 0; index < state->num_classes; ++index) {
      const auto* inputClass = reinterpret_cast<const XInputClass*>(data);
      if (inputClass->c_class == KeyClass) {
        const auto* keys = reinterpret_cast<const XKeyState*>(inputClass);
        for (int keycode = 0; keycode < 256; ++keycode) {
          if (keyIsDown(keys->keys, keycode)) down[keycode] = true;
        }
      }
      data += inputClass->length;
    }
  }
  XCloseDevice(display, device);
}

}  // namespace

int xtestKeyboard(Display* display) {
  return coreKeyboardSlaves(display).xtest;
}

KeyboardKeys keyboardKeys(Display* display) {
  KeyboardKeys keys;
  char core[32] = {};
  XQueryKeymap(display, core);
  for (int keycode = 0; keycode < 256; ++keycode) keys.core[keycode] = keyIsDown(core, keycode);
  const Slaves slaves = coreKeyboardSlaves(display);
  if (slaves.xtest != 0) addDeviceKeys(display, slaves.xtest, keys.xtest);
  for (const int other : slaves.others) addDeviceKeys(display, other, keys.others);
  return keys;
}

}  // namespace platform::x11
