#include "fake_compositor.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

struct Timed {
  input_event event;
  std::size_t device;
};

std::int64_t stamp(const input_event& event) {
  return static_cast<std::int64_t>(event.input_event_sec) * 1'000'000 + event.input_event_usec;
}

}  // namespace

void PrintTo(const SeatKey& key, std::ostream* out) {
  *out << key.code << (key.down ? " down" : " up") << " from " << key.device;
}

void PrintTo(const DeviceKey& key, std::ostream* out) {
  *out << key.code << ":" << key.value << " from " << key.device;
}

FakeCompositor::FakeCompositor() {
  openNew();
}

FakeCompositor::~FakeCompositor() {
  for (const Device& device : devices_) {
    if (device.fd >= 0) ::close(device.fd);
  }
}

void FakeCompositor::openNew() {
  DIR* directory = ::opendir("/dev/input");
  if (directory == nullptr) return;
  while (const dirent* entry = ::readdir(directory)) {
    if (std::strncmp(entry->d_name, "event", 5) != 0) continue;
    const std::string node = std::string("/dev/input/") + entry->d_name;
    if (std::any_of(devices_.begin(), devices_.end(),
                    [&](const Device& device) { return device.node == node && device.fd >= 0; })) {
      continue;
    }
    const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    int clock = CLOCK_MONOTONIC;
    ::ioctl(fd, EVIOCSCLOCKID, &clock);
    char name[256] = {};
    ::ioctl(fd, EVIOCGNAME(sizeof name - 1), name);
    devices_.push_back({.fd = fd, .node = node, .name = name, .down = {}});
  }
  ::closedir(directory);
}

void FakeCompositor::vanish(Device& device) {
  ::close(device.fd);
  device.fd = -1;
  for (const int code : device.down) {
    std::set<int> before = seatDown();
    if (--seatCount_[code] == 0) seatKeys_.push_back({code, false, before, device.name});
  }
  device.down.clear();
}

void FakeCompositor::readOnce(int timeoutMs) {
  openNew();
  std::vector<pollfd> sources;
  for (const Device& device : devices_)
    sources.push_back({.fd = device.fd, .events = POLLIN, .revents = 0});
  ::poll(sources.data(), sources.size(), timeoutMs);
  std::vector<Timed> events;
  for (std::size_t index = 0; index < devices_.size(); ++index) {
    Device& device = devices_[index];
    if (device.fd < 0) continue;
    input_event buffer[64];
    for (;;) {
      const ssize_t size = ::read(device.fd, buffer, sizeof buffer);
      if (size <= 0) {
        if (size == 0 || errno == ENODEV) vanish(device);
        break;
      }
      for (ssize_t at = 0; at < size / static_cast<ssize_t>(sizeof(input_event)); ++at) {
        if (buffer[at].type == EV_KEY) events.push_back({buffer[at], index});
      }
    }
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const Timed& a, const Timed& b) { return stamp(a.event) < stamp(b.event); });
  for (const Timed& timed : events) {
    Device& device = devices_[timed.device];
    const int code = timed.event.code;
    const int value = timed.event.value;
    deviceKeys_.push_back({code, value, device.name});
    if (value == 2 || (value == 1) == device.down.contains(code)) continue;
    std::set<int> before = seatDown();
    if (value == 1) {
      device.down.insert(code);
      if (++seatCount_[code] == 1) seatKeys_.push_back({code, true, before, device.name});
    } else {
      device.down.erase(code);
      if (--seatCount_[code] == 0) seatKeys_.push_back({code, false, before, device.name});
    }
  }
}

bool FakeCompositor::readUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    readOnce(static_cast<int>(std::min<long>(left.count(), 50)));
  }
  return true;
}

void FakeCompositor::readFor(std::chrono::milliseconds duration) {
  readUntil([] { return false; }, duration);
}

bool FakeCompositor::setLed(const std::string& deviceName, int led, bool on) {
  openNew();
  for (const Device& device : devices_) {
    if (device.fd < 0 || device.name != deviceName) continue;
    const int fd = ::open(device.node.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    input_event events[2] = {};
    events[0].type = EV_LED;
    events[0].code = static_cast<__u16>(led);
    events[0].value = on ? 1 : 0;
    events[1].type = EV_SYN;
    events[1].code = SYN_REPORT;
    const bool written = ::write(fd, events, sizeof events) == sizeof events;
    ::close(fd);
    return written;
  }
  return false;
}

std::map<std::string, std::set<int>> FakeCompositor::kernelKeysDown() {
  openNew();
  std::map<std::string, std::set<int>> down;
  for (const Device& device : devices_) {
    unsigned char bits[KEY_CNT / 8 + 1] = {};
    if (::ioctl(device.fd, EVIOCGKEY(sizeof bits), bits) < 0) continue;
    for (int code = 0; code < KEY_CNT; ++code) {
      if ((bits[code / 8] >> (code % 8) & 1) != 0) down[device.name].insert(code);
    }
  }
  return down;
}

std::set<int> FakeCompositor::seatDown() const {
  std::set<int> down;
  for (const auto& [code, count] : seatCount_) {
    if (count > 0) down.insert(code);
  }
  return down;
}

std::vector<DeviceKey> FakeCompositor::deviceKeysSince(std::size_t deviceMark,
                                                       const std::string& name) const {
  std::vector<DeviceKey> keys;
  for (std::size_t index = deviceMark; index < deviceKeys_.size(); ++index) {
    if (deviceKeys_[index].device == name) keys.push_back(deviceKeys_[index]);
  }
  return keys;
}

std::vector<SeatKey> FakeCompositor::since(std::size_t mark) const {
  return {seatKeys_.begin() + static_cast<std::ptrdiff_t>(std::min(mark, seatKeys_.size())),
          seatKeys_.end()};
}
