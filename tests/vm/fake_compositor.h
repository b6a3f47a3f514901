// What a compositor built on libinput makes of the machine's input devices:
// it reads every event node, the helper's virtual devices included, ignores
// a device's auto-repeats, its presses of keys it holds already and its
// releases of keys it does not hold, and counts a key as down on the seat
// while any device holds it. Each device's key events, auto-repeats
// included, are kept as they were read too. A device that vanishes releases what it held,
// as libinput does: the kernel's releases of a destroyed device never reach
// its readers.
//
// Threads: the test thread.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

// A key of the seat going down or up, with the keys down just before.
struct SeatKey {
  SeatKey(int code, bool down, std::set<int> heldBefore = {}, std::string device = {})
      : code(code), down(down), heldBefore(std::move(heldBefore)), device(std::move(device)) {}
  int code = 0;
  bool down = false;
  std::set<int> heldBefore;
  std::string device;  // the name of the device that changed it
  bool operator==(const SeatKey& other) const { return code == other.code && down == other.down; }
};

void PrintTo(const SeatKey& key, std::ostream* out);

// A key event as one device gave it: value 1 press, 0 release, 2 auto-repeat.
struct DeviceKey {
  int code = 0;
  int value = 0;
  std::string device;
  bool operator==(const DeviceKey& other) const {
    return code == other.code && value == other.value && device == other.device;
  }
};

void PrintTo(const DeviceKey& key, std::ostream* out);

class FakeCompositor {
 public:
  FakeCompositor();
  ~FakeCompositor();
  FakeCompositor(const FakeCompositor&) = delete;
  FakeCompositor& operator=(const FakeCompositor&) = delete;

  // Reads until done() holds or the timeout passes; returns done().
  bool readUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Reads for a while, for what must not come.
  void readFor(std::chrono::milliseconds duration);

  const std::vector<SeatKey>& seatKeys() const { return seatKeys_; }
  std::set<int> seatDown() const;
  // The seat keys since mark (an index into seatKeys), and a mark for now.
  std::vector<SeatKey> since(std::size_t mark) const;
  std::size_t mark() const { return seatKeys_.size(); }
  // The key events of the device of that name since deviceMark, and a mark
  // for now.
  std::vector<DeviceKey> deviceKeysSince(std::size_t deviceMark, const std::string& name) const;
  std::size_t deviceMark() const { return deviceKeys_.size(); }
  // Sets a lock LED on the device of that name, as a compositor does on every
  // keyboard of the seat; false when there is no such device.
  bool setLed(const std::string& deviceName, int led, bool on);
  // The keys the kernel holds down on each device it reads (EVIOCGKEY), by
  // device name; devices with none left out.
  std::map<std::string, std::set<int>> kernelKeysDown();

 private:
  struct Device {
    int fd = -1;
    std::string node;
    std::string name;
    std::set<int> down;
  };
  void openNew();
  void vanish(Device& device);
  void readOnce(int timeoutMs);

  std::vector<Device> devices_;
  std::map<int, int> seatCount_;
  std::vector<SeatKey> seatKeys_;
  std::vector<DeviceKey> deviceKeys_;
};
