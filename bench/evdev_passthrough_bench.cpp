// A key typed on a "hardware" keyboard inside the test machine
// (scripts/vm-test), to its event on the node a compositor reads: the
// keyboard's own node while the desktop helper only reads it, against the
// helper's twin of it while the helper holds the keyboard for a chord.
// Prints one row of the benchmark table: the medians and their difference.
#include <fcntl.h>
#include <linux/uinput.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;
constexpr int kPressesPerRound = 100;
constexpr const char* kChord = "swallow [{\"mods\":262144,\"keys\":[40]}]\n";

void emit(int fd, int type, int code, int value) {
  input_event events[2] = {};
  events[0].type = static_cast<__u16>(type);
  events[0].code = static_cast<__u16>(code);
  events[0].value = value;
  events[1].type = EV_SYN;
  events[1].code = SYN_REPORT;
  if (::write(fd, events, sizeof events) != sizeof events) std::perror("write");
}

int createKeyboard() {
  const int fd = ::open("/dev/uinput", O_WRONLY | O_CLOEXEC);
  ::ioctl(fd, UI_SET_EVBIT, EV_KEY);
  for (int code = KEY_ESC; code <= KEY_MICMUTE; ++code) ::ioctl(fd, UI_SET_KEYBIT, code);
  uinput_setup setup{};
  setup.id = {.bustype = BUS_USB, .vendor = 0x1234, .product = 0x5679, .version = 1};
  std::strcpy(setup.name, "bench keyboard");
  ::ioctl(fd, UI_DEV_SETUP, &setup);
  ::ioctl(fd, UI_DEV_CREATE);
  return fd;
}

// The node of the device of that name, opened for reading; -1 while none.
int openNamed(const std::string& name) {
  DIR* directory = ::opendir("/dev/input");
  int found = -1;
  while (const dirent* entry = directory ? ::readdir(directory) : nullptr) {
    if (std::strncmp(entry->d_name, "event", 5) != 0) continue;
    const int fd = ::open((std::string("/dev/input/") + entry->d_name).c_str(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    char deviceName[256] = {};
    ::ioctl(fd, EVIOCGNAME(sizeof deviceName - 1), deviceName);
    if (name == deviceName) {
      found = fd;
      break;
    }
    ::close(fd);
  }
  if (directory) ::closedir(directory);
  return found;
}

// Waits up to a second for a key event on fd; false when none came.
bool awaitKey(int fd, int code) {
  pollfd source{.fd = fd, .events = POLLIN, .revents = 0};
  const Clock::time_point end = Clock::now() + std::chrono::seconds(1);
  while (Clock::now() < end) {
    ::poll(&source, 1, 100);
    input_event event{};
    while (::read(fd, &event, sizeof event) == sizeof event) {
      if (event.type == EV_KEY && event.code == code) return true;
    }
  }
  return false;
}

void drain(int fd) {
  input_event event{};
  while (::read(fd, &event, sizeof event) == sizeof event) {
  }
}

// Microseconds from each press and release written to the keyboard to its
// event on reader.
void measure(int keyboard, int reader, std::vector<double>& samples) {
  for (int press = 0; press < kPressesPerRound; ++press) {
    for (const int value : {1, 0}) {
      drain(reader);
      const Clock::time_point start = Clock::now();
      emit(keyboard, EV_KEY, KEY_J, value);
      if (!awaitKey(reader, KEY_J)) continue;
      samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
  }
}

double median(std::vector<double> samples) {
  if (samples.empty()) return 0;
  const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
  std::nth_element(samples.begin(), middle, samples.end());
  return *middle;
}

}  // namespace

int main() {
  const int keyboard = createKeyboard();
  int input[2];
  int output[2];
  if (::pipe(input) != 0 || ::pipe(output) != 0) return 1;
  const pid_t helper = ::fork();
  if (helper == 0) {
    ::dup2(input[0], STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    ::close(input[1]);
    ::close(output[0]);
    ::setenv("WAYLAND_DISPLAY", "wayland-bench", 1);
    ::execl(HELPER_PATH, HELPER_PATH, nullptr);
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(output[1]);
  // The parent's part: read every line, so that the helper never waits.
  std::thread([fd = output[0]] {
    char buffer[4096];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
  }).detach();
  std::this_thread::sleep_for(std::chrono::seconds(2));

  std::vector<double> direct;
  std::vector<double> held;
  const int own = openNamed("bench keyboard");
  for (int round = 0; round < kRounds; ++round) {
    measure(keyboard, own, direct);
    if (::write(input[1], kChord, std::strlen(kChord)) < 0) return 1;
    int twin = -1;
    // Held once the twin exists and the keyboard's own node falls silent.
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (twin < 0) twin = openNamed("bench keyboard (dictation-helper)");
      emit(keyboard, EV_KEY, KEY_F13, 1);
      emit(keyboard, EV_KEY, KEY_F13, 0);
      if (twin >= 0 && awaitKey(twin, KEY_F13) && !awaitKey(own, KEY_F13)) break;
    }
    measure(keyboard, twin, held);
    ::close(twin);
    const char* none = "swallow []\n";
    if (::write(input[1], none, std::strlen(none)) < 0) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    drain(own);
  }
  ::close(input[1]);
  int status = 0;
  ::waitpid(helper, &status, 0);

  const double ours = median(held);
  const double baseline = median(direct);
  const double extra = ours - baseline;
  std::printf(
      "| Key passed through while the helper holds the keyboard, extra latency over reading the "
      "device (VM under TCG, median of %zu and %zu) | %.1f us | %.1f us | %+.1f us | <= 1 ms | "
      "%s |\n",
      held.size(), direct.size(), ours, baseline, extra, extra <= 1000 ? "pass" : "miss");
  return held.size() == direct.size() && !held.empty() ? 0 : 1;
}
