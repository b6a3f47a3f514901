#include "fake_hardware.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

namespace {

void writeEvents(int fd, const std::vector<input_event>& events) {
  const auto size = static_cast<ssize_t>(events.size() * sizeof(input_event));
  ASSERT_EQ(::write(fd, events.data(), events.size() * sizeof(input_event)), size);
}

input_event event(int type, int code, int value) {
  input_event result{};
  result.type = static_cast<__u16>(type);
  result.code = static_cast<__u16>(code);
  result.value = value;
  return result;
}

}  // namespace

FakeHardware::FakeHardware(HardwareKind kind, const std::string& name) {
  fd_ = ::open("/dev/uinput", O_WRONLY | O_CLOEXEC);
  if (fd_ < 0) {
    ADD_FAILURE() << "no /dev/uinput: " << std::strerror(errno);
    return;
  }
  ::ioctl(fd_, UI_SET_EVBIT, EV_KEY);
  if (kind == HardwareKind::keyboard) {
    for (int code = KEY_ESC; code <= KEY_MICMUTE; ++code) ::ioctl(fd_, UI_SET_KEYBIT, code);
    ::ioctl(fd_, UI_SET_EVBIT, EV_MSC);
    ::ioctl(fd_, UI_SET_MSCBIT, MSC_SCAN);
    ::ioctl(fd_, UI_SET_EVBIT, EV_LED);
    ::ioctl(fd_, UI_SET_LEDBIT, LED_CAPSL);
    ::ioctl(fd_, UI_SET_LEDBIT, LED_NUML);
  } else {
    for (int code = BTN_LEFT; code <= BTN_TASK; ++code) ::ioctl(fd_, UI_SET_KEYBIT, code);
    ::ioctl(fd_, UI_SET_EVBIT, EV_REL);
    ::ioctl(fd_, UI_SET_RELBIT, REL_X);
    ::ioctl(fd_, UI_SET_RELBIT, REL_Y);
    ::ioctl(fd_, UI_SET_RELBIT, REL_WHEEL);
  }
  uinput_setup setup{};
  setup.id = {.bustype = BUS_USB, .vendor = 0x1234, .product = 0x5678, .version = 1};
  std::strncpy(setup.name, name.c_str(), UINPUT_MAX_NAME_SIZE - 1);
  ::ioctl(fd_, UI_DEV_SETUP, &setup);
  ::ioctl(fd_, UI_DEV_CREATE);
  char sysname[64] = {};
  ::ioctl(fd_, UI_GET_SYSNAME(sizeof sysname), sysname);
  const std::string directory = std::string("/sys/devices/virtual/input/") + sysname;
  if (DIR* entries = ::opendir(directory.c_str())) {
    while (const dirent* entry = ::readdir(entries)) {
      if (std::strncmp(entry->d_name, "event", 5) == 0)
        node_ = std::string("/dev/input/") + entry->d_name;
    }
    ::closedir(entries);
  }
  EXPECT_FALSE(node_.empty()) << "no event node for " << name;
  // devtmpfs makes the node a moment after the device exists.
  for (int attempt = 0; attempt < 200 && ::access(node_.c_str(), R_OK) != 0; ++attempt) {
    ::usleep(10'000);
  }
}

FakeHardware::~FakeHardware() {
  if (fd_ < 0) return;
  ::ioctl(fd_, UI_DEV_DESTROY);
  ::close(fd_);
}

void FakeHardware::send(const std::vector<KeyAction>& actions) {
  std::vector<input_event> events;
  for (const KeyAction& action : actions) {
    events.push_back(event(EV_MSC, MSC_SCAN, action.code));
    events.push_back(event(EV_KEY, action.code, action.value));
    events.push_back(event(EV_SYN, SYN_REPORT, 0));
  }
  writeEvents(fd_, events);
}

void FakeHardware::move(int dx, int dy) {
  writeEvents(fd_,
              {event(EV_REL, REL_X, dx), event(EV_REL, REL_Y, dy), event(EV_SYN, SYN_REPORT, 0)});
}

bool FakeHardware::ledLit(int led) const {
  const int fd = ::open(node_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char leds[LED_CNT / 8 + 1] = {};
  const bool read = ::ioctl(fd, EVIOCGLED(sizeof leds), leds) >= 0;
  ::close(fd);
  return read && (leds[led / 8] >> (led % 8) & 1) != 0;
}
