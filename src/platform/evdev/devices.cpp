#include "platform/evdev/devices.h"

#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

namespace platform::evdev {

namespace {

// Every helper's virtual devices; the process number tells whose.
constexpr std::string_view kPhysPrefix = "dictation-helper/";

template <std::size_t Bits>
std::bitset<Bits> readBits(int fd, unsigned long request) {
  unsigned char bytes[(Bits + 7) / 8] = {};
  std::bitset<Bits> bits;
  if (::ioctl(fd, request, bytes) < 0) return bits;
  for (std::size_t bit = 0; bit < Bits; ++bit) {
    if ((bytes[bit / 8] >> (bit % 8) & 1) != 0) bits.set(bit);
  }
  return bits;
}

std::string physOf(int fd) {
  char phys[256] = {};
  if (::ioctl(fd, EVIOCGPHYS(sizeof phys - 1), phys) < 0) return {};
  return phys;
}

std::string nameOf(int fd) {
  char name[UINPUT_MAX_NAME_SIZE] = {};
  if (::ioctl(fd, EVIOCGNAME(sizeof name - 1), name) < 0) return {};
  return name;
}

// The type's codes, and the uinput request that declares one of them.
struct Capability {
  int type;
  int count;
  unsigned long declare;
};

constexpr Capability kCapabilities[] = {
    {EV_KEY, KEY_CNT, UI_SET_KEYBIT}, {EV_REL, REL_CNT, UI_SET_RELBIT},
    {EV_ABS, ABS_CNT, UI_SET_ABSBIT}, {EV_MSC, MSC_CNT, UI_SET_MSCBIT},
    {EV_LED, LED_CNT, UI_SET_LEDBIT}, {EV_SW, SW_CNT, UI_SET_SWBIT},
};

UniqueFd openUinput() {
  return UniqueFd(::open("/dev/uinput", O_RDWR | O_NONBLOCK | O_CLOEXEC));
}

bool finish(int fd, const std::string& name, const input_id& id) {
  uinput_setup setup{};
  setup.id = id;
  std::strncpy(setup.name, name.c_str(), UINPUT_MAX_NAME_SIZE - 1);
  return ::ioctl(fd, UI_SET_PHYS, ownPhys().c_str()) == 0 &&
         ::ioctl(fd, UI_DEV_SETUP, &setup) == 0 && ::ioctl(fd, UI_DEV_CREATE) == 0;
}

}  // namespace

const std::string& ownPhys() {
  static const std::string phys = std::string(kPhysPrefix) + std::to_string(::getpid());
  return phys;
}

bool isEventNode(const std::string& name) {
  return name.size() > 5 && name.compare(0, 5, "event") == 0 &&
         name.find_first_not_of("0123456789", 5) == std::string::npos;
}

std::optional<OpenedDevice> openDevice(const std::string& path) {
  // Read and write: lock LEDs and the keystrokes' modifier changes are
  // written to the device itself.
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  const bool writable = static_cast<bool>(fd);
  if (!fd) fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return std::nullopt;
  const std::string phys = physOf(fd.get());
  if (phys == ownPhys()) return std::nullopt;
  UniqueFd state(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!state) return std::nullopt;
  const KeyBits keys = readBits<KEY_CNT>(fd.get(), EVIOCGBIT(EV_KEY, KEY_CNT / 8 + 1));
  const DeviceRoles roles = rolesOfDevice(keys);
  if (!roles.reported()) return std::nullopt;
  // Event times on the clock the helper reads, to tell events before a grab
  // from those after it.
  int clock = CLOCK_MONOTONIC;
  ::ioctl(fd.get(), EVIOCSCLOCKID, &clock);
  return OpenedDevice{.fd = std::move(fd),
                      .state = std::move(state),
                      .roles = roles,
                      .keys = keys,
                      .writable = writable,
                      .anotherHelpers = phys.starts_with(kPhysPrefix)};
}

KeyBits keysDown(int fd) {
  return readBits<KEY_CNT>(fd, EVIOCGKEY(KEY_CNT / 8 + 1));
}

bool capsLockLit(int fd) {
  return readBits<LED_CNT>(fd, EVIOCGLED(LED_CNT / 8 + 1)).test(LED_CAPSL);
}

bool grabDevice(int fd, Grab grab) {
  return ::ioctl(fd, EVIOCGRAB, grab == Grab::take ? 1 : 0) == 0;
}

UniqueFd createTwin(int fd) {
  UniqueFd twin = openUinput();
  if (!twin) return twin;
  for (const Capability& capability : kCapabilities) {
    unsigned char bytes[KEY_CNT / 8 + 1] = {};
    if (::ioctl(fd, EVIOCGBIT(capability.type, sizeof bytes), bytes) < 0) continue;
    bool declared = false;
    for (int code = 0; code < capability.count; ++code) {
      if ((bytes[code / 8] >> (code % 8) & 1) == 0) continue;
      if (!declared) ::ioctl(twin.get(), UI_SET_EVBIT, capability.type);
      declared = true;
      ::ioctl(twin.get(), capability.declare, code);
      if (capability.type != EV_ABS) continue;
      uinput_abs_setup axis{};
      axis.code = static_cast<__u16>(code);
      if (::ioctl(fd, EVIOCGABS(code), &axis.absinfo) == 0)
        ::ioctl(twin.get(), UI_ABS_SETUP, &axis);
    }
  }
  unsigned char properties[INPUT_PROP_CNT / 8 + 1] = {};
  if (::ioctl(fd, EVIOCGPROP(sizeof properties), properties) >= 0) {
    for (int property = 0; property < INPUT_PROP_CNT; ++property) {
      if ((properties[property / 8] >> (property % 8) & 1) != 0) {
        ::ioctl(twin.get(), UI_SET_PROPBIT, property);
      }
    }
  }
  input_id id{};
  ::ioctl(fd, EVIOCGID, &id);
  if (!finish(twin.get(), nameOf(fd) + " (dictation-helper)", id)) twin.reset();
  return twin;
}

UniqueFd createKeyboard() {
  UniqueFd keyboard = openUinput();
  if (!keyboard) return keyboard;
  ::ioctl(keyboard.get(), UI_SET_EVBIT, EV_KEY);
  for (int code = KEY_ESC; code < 248; ++code) {
    if (protocolKeyOfCode(code)) ::ioctl(keyboard.get(), UI_SET_KEYBIT, code);
  }
  if (!finish(keyboard.get(), "dictation-helper keyboard",
              {.bustype = BUS_VIRTUAL, .vendor = 0, .product = 0, .version = 1})) {
    keyboard.reset();
  }
  return keyboard;
}

void writeFrame(int fd, const std::vector<input_event>& events) {
  std::vector<input_event> frame = events;
  frame.push_back({.time = {}, .type = EV_SYN, .code = SYN_REPORT, .value = 0});
  // uinput takes whole events or nothing; a failed write has nowhere to go.
  [[maybe_unused]] const ssize_t written =
      ::write(fd, frame.data(), frame.size() * sizeof(input_event));
}

}  // namespace platform::evdev
