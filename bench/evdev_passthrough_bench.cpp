// A key typed on a "hardware" keyboard inside the test machine
// (scripts/vm-test), to its event on the node a compositor reads: the
// keyboard's own node with no helper running, against the desktop helper's
// twin of it, which the helper holds with no chords and for a chord.
// Prints two rows of the benchmark table: the medians and their difference.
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

constexpr int kRounds = 6;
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

struct Helper {
  pid_t pid = -1;
  int input = -1;  // its standard input; closing it ends the helper
};

Helper startHelper() {
  int input[2];
  int output[2];
  if (::pipe(input) != 0 || ::pipe(output) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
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
    ::close(fd);
  }).detach();
  return {.pid = pid, .input = input[1]};
}

// The twin, once the keyboard's keys reach it and no longer its own node;
// -1 when the helper never took the keyboard.
int awaitHeld(int keyboard, int own) {
  int twin = -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (twin < 0) twin = openNamed("bench keyboard (dictation-helper)");
    emit(keyboard, EV_KEY, KEY_F13, 1);
    emit(keyboard, EV_KEY, KEY_F13, 0);
    if (twin >= 0 && awaitKey(twin, KEY_F13) && !awaitKey(own, KEY_F13)) return twin;
  }
  if (twin >= 0) ::close(twin);
  return -1;
}

void printRow(const char* what, const std::vector<double>& held,
              const std::vector<double>& direct) {
  const double ours = median(held);
  const double baseline = median(direct);
  const double extra = ours - baseline;
  std::printf(
      "| Key passed through the helper's twin %s, extra latency over the device with no helper "
      "(VM under TCG, median of %zu and %zu) | %.1f us | %.1f us | %+.1f us | <= 1 ms | %s |\n",
      what, held.size(), direct.size(), ours, baseline, extra, extra <= 1000 ? "pass" : "miss");
}

}  // namespace

int main() {
  const int keyboard = createKeyboard();
  const int own = openNamed("bench keyboard");
  std::vector<double> direct;
  std::vector<double> noChords;
  std::vector<double> chord;
  for (int round = 0; round < kRounds; ++round) {
    measure(keyboard, own, direct);
    const Helper helper = startHelper();
    if (helper.pid < 0) return 1;
    const int twin = awaitHeld(keyboard, own);
    if (twin < 0) return 1;
    // Half the rounds measure each first, so that neither alone pays for the
    // helper's first events.
    for (const bool withChord : {round % 2 == 0, round % 2 != 0}) {
      const char* command = withChord ? kChord : "swallow []\n";
      if (::write(helper.input, command, std::strlen(command)) < 0) return 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      measure(keyboard, twin, withChord ? chord : noChords);
    }
    ::close(twin);
    ::close(helper.input);
    int status = 0;
    ::waitpid(helper.pid, &status, 0);
    drain(own);
  }
  printRow("with no chords", noChords, direct);
  printRow("while a Control+K chord is in force", chord, direct);
  const bool complete = noChords.size() == direct.size() && chord.size() == direct.size();
  return complete && !direct.empty() ? 0 : 1;
}
