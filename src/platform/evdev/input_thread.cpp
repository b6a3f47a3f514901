// The input thread (see input_thread.h). Its state below is its own, except
// what sharedMutex guards: the mailbox from the main thread and the list of
// devices whose key state other threads ask.
#include "platform/evdev/input_thread.h"

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/evdev/devices.h"
#include "platform/evdev/keystroke_lift.h"
#include "platform/linux_desktop/own_keys.h"

namespace platform::evdev {

namespace {

constexpr std::size_t kPipelineFrames = 4096;
constexpr int kPostingDevice = -1;
constexpr std::int64_t kNever = INT64_MAX;

struct Device {
  int id = 0;
  std::string path;
  UniqueFd fd;
  UniqueFd state;  // asked for the state now; fd is asked only after dropped events
  DeviceRoles roles;
  KeyBits keys;
  bool writable = false;
  bool anotherHelpers = false;
  UniqueFd twin;
  bool grabbed = false;
  // Wanted held, but a key was down: taken once the device is idle, since the
  // compositor would never see that key's release.
  bool grabPending = false;
  // Frames stamped in [heldFrom, heldUntil) reached the helper alone.
  std::int64_t heldFrom = kNever;
  std::int64_t heldUntil = kNever;
  std::vector<input_event> partial;
  // The keys down as the events read so far say.
  KeyBits down;
  // Key events the helper wrote to the device itself, which come back to it
  // among the user's; the latest batch written, given up after the next read.
  linux_desktop::OwnKeys own{linux_desktop::PassOver::any};
  std::uint64_t ownWritten = 0;
};
using SharedDevice = std::shared_ptr<Device>;

struct PostRequest {
  std::uint16_t key = 0;
  bool down = false;
  FlagWord flags = 0;
};

struct Mailbox {
  std::optional<std::vector<SwallowChord>> chords;
  std::vector<PostRequest> posts;
  std::vector<TapVerdict> verdicts;
  bool caughtUp = false;
};

std::mutex sharedMutex;
Mailbox mailbox;                          // guarded by sharedMutex
std::vector<SharedDevice> sharedDevices;  // guarded by sharedMutex
UniqueFd wakeFd;
// How many devices hold each key, as their events read so far say, the
// helper's keyboard as its posted keys say. Written
// by the input thread around the hand-over of each key event.
std::array<std::atomic<std::uint8_t>, KEY_CNT> heldCount{};

// Devices opened by openInput and its watch of the directory, until the
// thread starts.
std::vector<SharedDevice> openedDevices;
UniqueFd inotifyFd;

struct InputThread {
  std::vector<SharedDevice> devices;
  UniqueFd inotify;
  UniqueFd keyboard;
  int nextId = 0;
  linux_desktop::EventHandover* handover = nullptr;
  std::function<void()> wakeMain;
  ReportTranslator translator;
  FramePipeline pipeline{kPipelineFrames};
  std::vector<SwallowChord> chords;
  std::uint64_t nextTicket = 1;
  LiftPlan lift;
  // The posted keys down: the helper's keyboard is not read back.
  KeyBits postedDown;
};

std::int64_t now() {
  timespec time{};
  ::clock_gettime(CLOCK_MONOTONIC, &time);
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::int64_t stamp(const input_event& event) {
  return static_cast<std::int64_t>(event.input_event_sec) * 1'000'000'000 +
         static_cast<std::int64_t>(event.input_event_usec) * 1000;
}

void publishDevices(const std::vector<SharedDevice>& devices) {
  std::lock_guard lock(sharedMutex);
  sharedDevices = devices;
}

std::vector<SharedDevice> deviceSnapshot() {
  std::lock_guard lock(sharedMutex);
  return sharedDevices;
}

SharedDevice openAt(const std::string& path, int id) {
  auto opened = openDevice(path);
  if (!opened) return nullptr;
  auto device = std::make_shared<Device>();
  device->id = id;
  device->path = path;
  device->fd = std::move(opened->fd);
  device->state = std::move(opened->state);
  device->roles = opened->roles;
  device->keys = opened->keys;
  device->writable = opened->writable;
  device->anotherHelpers = opened->anotherHelpers;
  return device;
}

// A keyboard is held from the start, chords or not: on a keyboard the helper
// only reads, a keystroke must let go of the user's modifiers on the keyboard
// itself, and the kernel then drops the user's own release of such a
// modifier, unseen by anyone. A mouse is held only for a button chord.
bool wantsHeld(const InputThread& input, const Device& device) {
  if (device.anotherHelpers) return false;
  if (device.roles.keyboard) return true;
  if (!device.roles.extraButtons) return false;
  for (const SwallowChord& chord : input.chords) {
    if (!chord.buttons.empty()) return true;
  }
  return false;
}

void tryGrab(Device& device) {
  // A device whose events could not be passed on is never held, and not
  // tried again on every event.
  if (!device.twin) device.twin = createTwin(device.fd.get());
  device.grabPending = static_cast<bool>(device.twin);
  if (!device.twin || keysDown(device.state.get()).any()) return;
  const std::int64_t from = now();
  if (!grabDevice(device.fd.get(), Grab::take)) {
    device.grabPending = false;
    return;
  }
  // A key pressed while the grab was being taken may have reached the
  // compositor; let go and try again once it is released.
  if (keysDown(device.state.get()).any()) {
    grabDevice(device.fd.get(), Grab::release);
    return;
  }
  device.grabbed = true;
  device.grabPending = false;
  device.heldFrom = from;
  device.heldUntil = kNever;
}

void release(Device& device) {
  device.grabPending = false;
  if (!device.grabbed) return;
  grabDevice(device.fd.get(), Grab::release);
  device.grabbed = false;
  device.heldUntil = now();
}

void applyChords(InputThread& input) {
  for (const SharedDevice& device : input.devices) {
    if (wantsHeld(input, *device)) {
      if (!device->grabbed) tryGrab(*device);
    } else {
      release(*device);
    }
  }
}

bool reporting(const InputThread& input) {
  return input.pipeline.filtering() == FramePipeline::Filtering::verdicts;
}

void hand(InputThread& input, const linux_desktop::InputEvent& event) {
  if (input.handover->push(event) == linux_desktop::EventHandover::Wake::yes) input.wakeMain();
}

bool isPress(const linux_desktop::InputEvent& event) {
  return event.type == kEventKeyDown || event.type == kEventOtherMouseDown;
}

// Tells the tap that input passed unseen, once it catches up.
void markUnseen(InputThread& input) {
  if (input.handover->markDropped() == linux_desktop::EventHandover::Wake::yes) input.wakeMain();
}

// Input passes unseen from now on.
void stopReporting(InputThread& input) {
  input.pipeline.stopFiltering();
  markUnseen(input);
}

void pushFrame(InputThread& input, Frame frame) {
  if (!input.pipeline.push(std::move(frame))) stopReporting(input);
}

enum class KeyState : bool { up, down };

KeyState stateOf(bool down) {
  return down ? KeyState::down : KeyState::up;
}

void track(KeyBits& keys, int code, KeyState state) {
  const bool down = state == KeyState::down;
  if (keys.test(code) == down) return;
  keys.set(code, down);
  if (down) {
    heldCount[code].fetch_add(1);
  } else {
    heldCount[code].fetch_sub(1);
  }
}

// The kernel dropped events: the device's key state is what it says now.
// Asked of the descriptor read, which drops the key events still queued
// there: the state covers them.
void resync(Device& device) {
  const KeyBits now = keysDown(device.fd.get());
  for (int code = 0; code < KEY_CNT; ++code) track(device.down, code, stateOf(now.test(code)));
}

// A frame read from a device, not yet reported.
struct ReadFrame {
  Device* device = nullptr;
  std::int64_t time = 0;
  std::vector<input_event> events;
};

void finishFrame(InputThread& input, ReadFrame read) {
  Device& device = *read.device;
  Frame frame{.device = device.id,
              .route = read.time >= device.heldFrom && read.time < device.heldUntil
                           ? Route::grabbed
                           : Route::monitored,
              .events = std::move(read.events),
              .tickets = {},
              .deadline = now() + std::chrono::nanoseconds(kVerdictWait).count()};
  bool unseen = false;
  std::vector<input_event> events;
  events.swap(frame.events);
  for (const input_event& event : events) {
    const bool key = event.type == EV_KEY && event.code < KEY_CNT;
    // The helper's own keystroke, written to the device: it changes the
    // device's keys, and is neither reported nor passed on.
    if (key && event.value != 2 && device.own.take(event.code, event.value != 0)) {
      track(device.down, event.code, stateOf(event.value != 0));
      continue;
    }
    const std::size_t index = frame.events.size();
    frame.events.push_back(event);
    frame.tickets.push_back(0);
    // A press counts before the hand-over and a release after it: the main
    // thread counts a release still in the hand-over as down, so it never
    // finds a key up while an event it has been handed holds it down, even
    // when one frame brings that key and the next.
    if (key && event.value != 0) track(device.down, event.code, KeyState::down);
    auto report = input.translator.translate(event.type, event.code, event.value);
    if (report && !reporting(input)) {
      unseen = true;
    } else if (report) {
      // With no chords nothing is swallowed, and a press goes on at once.
      if (frame.route == Route::grabbed && isPress(*report) && !input.chords.empty()) {
        report->ticket = frame.tickets[index] = input.nextTicket++;
      }
      hand(input, *report);
    }
    if (key && event.value == 0) track(device.down, event.code, KeyState::up);
  }
  // Unreported: the tap may have caught up with the switch-off before these
  // came, and must hear of them too, or it would miss their key changes.
  if (unseen) markUnseen(input);
  if (!frame.events.empty()) pushFrame(input, std::move(frame));
}

// After dropped events: keys the twin holds that the device no longer does
// were released meanwhile.
void releaseMissed(InputThread& input, Device& device) {
  if (!device.twin) return;
  Frame frame{.device = device.id,
              .route = Route::grabbed,
              .events = {},
              .tickets = {},
              .deadline = now(),
              .flags = 0};
  const KeyBits missed = input.pipeline.keysDownOn(device.id) & ~device.down;
  for (int code = 0; code < KEY_CNT; ++code) {
    if (!missed.test(code)) continue;
    frame.events.push_back(
        {.time = {}, .type = EV_KEY, .code = static_cast<__u16>(code), .value = 0});
    frame.tickets.push_back(0);
  }
  if (!frame.events.empty()) pushFrame(input, std::move(frame));
}

// Reads what the device has into frames; false once it is gone.
bool readDevice(InputThread& input, Device& device, std::vector<ReadFrame>& frames) {
  input_event events[64];
  for (;;) {
    const ssize_t size = ::read(device.fd.get(), events, sizeof events);
    if (size < 0) return errno == EAGAIN || errno == EINTR;
    if (size == 0) return false;
    for (std::size_t index = 0; index < static_cast<std::size_t>(size) / sizeof(input_event);
         ++index) {
      const input_event& event = events[index];
      if (event.type != EV_SYN) {
        device.partial.push_back(event);
      } else if (event.code == SYN_REPORT) {
        frames.push_back({.device = &device, .time = stamp(event), .events = {}});
        frames.back().events.swap(device.partial);
      } else if (event.code == SYN_DROPPED) {
        device.partial.clear();
        resync(device);
        releaseMissed(input, device);
      }
    }
  }
}

Device* deviceById(InputThread& input, int id) {
  for (const SharedDevice& device : input.devices) {
    if (device->id == id) return device.get();
  }
  return nullptr;
}

void addDevice(InputThread& input, const std::string& path) {
  for (const SharedDevice& device : input.devices) {
    if (device->path == path) return;
  }
  SharedDevice device = openAt(path, input.nextId);
  if (!device) return;
  ++input.nextId;
  input.devices.push_back(device);
  publishDevices(input.devices);
  resync(*device);
  if (wantsHeld(input, *device)) tryGrab(*device);
}

void removeDevice(InputThread& input, int id) {
  if (Device* device = deviceById(input, id)) {
    for (int code = 0; code < KEY_CNT; ++code) track(device->down, code, KeyState::up);
  }
  std::erase_if(input.devices, [id](const SharedDevice& device) { return device->id == id; });
  input.pipeline.forgetDevice(id);
  publishDevices(input.devices);
}

void readHotplug(InputThread& input) {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t size = ::read(input.inotify.get(), buffer, sizeof buffer);
    if (size <= 0) return;
    for (ssize_t offset = 0; offset < size;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->len == 0 || !isEventNode(event->name)) continue;
      addDevice(input, std::string(kInputDirectory) + "/" + event->name);
    }
  }
}

// A step that presses again a modifier the keystroke let go of for the user.
enum class Restore : bool { no, yes };

// Whether the step was written: one that would change nothing is not.
bool writeStep(InputThread& input, const LiftStep& step, Restore restore) {
  const input_event event{
      .time = {}, .type = EV_KEY, .code = static_cast<__u16>(step.code), .value = step.value};
  if (step.route == Route::posted) {
    writeFrame(input.keyboard.get(), {event});
    input.pipeline.keysDownOn(kPostingDevice).set(step.code, step.value != 0);
    return true;
  }
  Device* device = deviceById(input, step.device);
  if (device == nullptr) return false;
  if (step.route == Route::monitored) {
    // Written to the device itself, so that the compositor sees the change
    // from the device that pressed the key; the helper reads it back as its
    // own. The kernel drops a change that changes nothing, and the user's
    // release read meanwhile must not pass for the helper's.
    if (keysDown(device->state.get()).test(step.code) == (step.value != 0)) return false;
    device->ownWritten =
        device->own.expect({{.code = step.code, .press = step.value != 0, .report = {}}});
    writeFrame(device->fd.get(), {event});
    return true;
  }
  // Pressed again only while the user still holds it.
  if (restore == Restore::yes && step.value != 0 &&
      !keysDown(device->state.get()).test(step.code)) {
    return false;
  }
  writeFrame(device->twin.get(), {event});
  input.pipeline.keysDownOn(step.device).set(step.code, step.value != 0);
  return true;
}

std::vector<ModifierHolder> modifierHolders(InputThread& input) {
  std::vector<ModifierHolder> holders;
  for (const SharedDevice& device : input.devices) {
    const KeyBits onTwin = input.pipeline.keysDownOn(device->id);
    holders.push_back(
        {.device = device->id, .route = Route::grabbed, .down = onTwin, .keys = device->keys});
    if (device->grabbed) continue;
    holders.push_back({.device = device->id,
                       .route = Route::monitored,
                       .down = keysDown(device->state.get()) & ~onTwin,
                       .keys = device->writable ? device->keys : KeyBits{}});
  }
  holders.push_back({.device = kPostingDevice,
                     .route = Route::posted,
                     .down = input.pipeline.keysDownOn(kPostingDevice),
                     .keys = KeyBits{}.set()});
  return holders;
}

void writePosted(InputThread& input, const Output& output) {
  const input_event& key = output.events.front();
  const bool down = key.value != 0;
  if (down) {
    input.lift = liftFor(modifierHolders(input), kPostingDevice, key.code, output.flags);
    for (const LiftStep& step : input.lift.before) {
      if (!writeStep(input, step, Restore::no)) skipStep(input.lift, step);
    }
  }
  // The key goes where the lift went, so that the compositor cannot put it
  // on the wrong side of a modifier change.
  writeStep(input, {input.lift.device, input.lift.route, key.code, key.value}, Restore::no);
  if (down) return;
  for (const LiftStep& step : input.lift.after) {
    writeStep(input, step, step.value != 0 ? Restore::yes : Restore::no);
  }
  input.lift = {};
}

void post(InputThread& input, const PostRequest& request) {
  const auto code = codeOfProtocolKey(request.key);
  if (!code || !input.keyboard) return;
  Frame frame{.device = kPostingDevice,
              .route = Route::posted,
              .events = {{.time = {},
                          .type = EV_KEY,
                          .code = static_cast<__u16>(*code),
                          .value = request.down ? 1 : 0}},
              .tickets = {0},
              .deadline = now() + std::chrono::nanoseconds(kVerdictWait).count(),
              .flags = request.flags};
  // Counted as the user's keys are, so that the tap finds the keystroke's key
  // down between its two halves.
  if (request.down) track(input.postedDown, *code, KeyState::down);
  if (reporting(input)) {
    linux_desktop::InputEvent report{.type = request.down ? kEventKeyDown : kEventKeyUp,
                                     .keyCode = request.key,
                                     .flags = linux_desktop::keystrokeFlags(request.flags)};
    // Posted keys meet the chords as the user's do, while they are held.
    if (request.down && !input.chords.empty())
      report.ticket = frame.tickets[0] = input.nextTicket++;
    hand(input, report);
  }
  if (!request.down) track(input.postedDown, *code, KeyState::up);
  pushFrame(input, std::move(frame));
}

void writeOutputs(InputThread& input) {
  const bool wasReporting = reporting(input);
  for (const Output& output : input.pipeline.drain(now())) {
    if (output.device == kPostingDevice) {
      writePosted(input, output);
      continue;
    }
    if (Device* device = deviceById(input, output.device); device && device->twin) {
      writeFrame(device->twin.get(), output.events);
    }
  }
  if (wasReporting && !reporting(input)) stopReporting(input);
}

// Frames of different devices in the order they happened; then what the
// helper wrote to the devices read has come back in them.
void finishFrames(InputThread& input, std::vector<ReadFrame> frames,
                  const std::vector<int>& devicesRead) {
  std::stable_sort(frames.begin(), frames.end(),
                   [](const ReadFrame& a, const ReadFrame& b) { return a.time < b.time; });
  for (ReadFrame& frame : frames) finishFrame(input, std::move(frame));
  for (const int id : devicesRead) {
    if (Device* device = deviceById(input, id)) device->own.forgetUpTo(device->ownWritten);
  }
}

// Reads what every device has, so that the user's input from before a
// keystroke is reported before it. A device that is gone is found by the
// next poll.
void catchUp(InputThread& input) {
  std::vector<ReadFrame> frames;
  std::vector<int> devicesRead;
  for (const SharedDevice& device : input.devices) {
    readDevice(input, *device, frames);
    devicesRead.push_back(device->id);
  }
  finishFrames(input, std::move(frames), devicesRead);
}

void takeMail(InputThread& input) {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t size = ::read(wakeFd.get(), &count, sizeof count);
  Mailbox mail;
  {
    std::lock_guard lock(sharedMutex);
    std::swap(mail, mailbox);
  }
  for (const TapVerdict& verdict : mail.verdicts)
    input.pipeline.decide(verdict.ticket, verdict.verdict);
  if (mail.caughtUp) input.pipeline.resumeFiltering(input.nextTicket);
  if (!mail.posts.empty()) catchUp(input);
  for (const PostRequest& request : mail.posts) post(input, request);
  if (mail.chords) {
    input.chords = std::move(*mail.chords);
    applyChords(input);
  }
}

int pollTimeout(const InputThread& input) {
  const auto deadline = input.pipeline.nextDeadline();
  if (!deadline) return -1;
  const std::int64_t left = *deadline - now();
  return left <= 0 ? 0 : static_cast<int>((left + 999'999) / 1'000'000);
}

// The compositor sets the lock LEDs on the twin, and writes to a held device
// from anyone but the helper go nowhere: the helper passes them on.
void forwardLeds(Device& device) {
  input_event events[16];
  for (;;) {
    const ssize_t size = ::read(device.twin.get(), events, sizeof events);
    if (size <= 0) return;
    std::vector<input_event> leds;
    for (std::size_t index = 0; index < static_cast<std::size_t>(size) / sizeof(input_event);
         ++index) {
      if (events[index].type == EV_LED) leds.push_back(events[index]);
    }
    if (!leds.empty()) writeFrame(device.fd.get(), leds);
  }
}

// Where each polled descriptor after the first two comes from.
struct PollSource {
  int device = 0;
  bool twin = false;
};

[[noreturn]] void serve(InputThread* input) {
  std::vector<pollfd> fds;
  std::vector<PollSource> sources;
  for (;;) {
    fds.clear();
    sources.clear();
    fds.push_back({.fd = wakeFd.get(), .events = POLLIN, .revents = 0});
    fds.push_back({.fd = input->inotify.get(), .events = POLLIN, .revents = 0});
    for (const SharedDevice& device : input->devices) {
      fds.push_back({.fd = device->fd.get(), .events = POLLIN, .revents = 0});
      sources.push_back({.device = device->id, .twin = false});
      if (!device->twin) continue;
      fds.push_back({.fd = device->twin.get(), .events = POLLIN, .revents = 0});
      sources.push_back({.device = device->id, .twin = true});
    }
    if (::poll(fds.data(), fds.size(), pollTimeout(*input)) < 0 && errno != EINTR) continue;
    if ((fds[0].revents & POLLIN) != 0) takeMail(*input);
    // Devices before new nodes: a device unplugged and another plugged in at
    // the same node are let go of before the new one is opened.
    std::vector<int> gone;
    std::vector<ReadFrame> frames;
    std::vector<int> devicesRead;
    for (std::size_t index = 0; index < sources.size(); ++index) {
      if (fds[index + 2].revents == 0) continue;
      Device* device = deviceById(*input, sources[index].device);
      if (sources[index].twin) {
        forwardLeds(*device);
      } else if (readDevice(*input, *device, frames)) {
        devicesRead.push_back(device->id);
      } else {
        gone.push_back(device->id);
      }
    }
    finishFrames(*input, std::move(frames), devicesRead);
    for (const SharedDevice& device : input->devices) {
      if (device->grabPending && !device->grabbed) tryGrab(*device);
    }
    for (const int id : gone) removeDevice(*input, id);
    if ((fds[1].revents & POLLIN) != 0) readHotplug(*input);
    writeOutputs(*input);
  }
}

void wakeInputThread() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t size = ::write(wakeFd.get(), &one, sizeof one);
}

}  // namespace

bool openInput() {
  // Watched before the first look, so that no node created meanwhile is
  // missed; the thread opens what the watch reports.
  inotifyFd = UniqueFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  ::inotify_add_watch(inotifyFd.get(), kInputDirectory, IN_CREATE | IN_ATTRIB);
  DIR* directory = ::opendir(kInputDirectory);
  if (directory == nullptr) return false;
  int id = 0;
  while (const dirent* entry = ::readdir(directory)) {
    if (!isEventNode(entry->d_name)) continue;
    if (SharedDevice device = openAt(std::string(kInputDirectory) + "/" + entry->d_name, id)) {
      openedDevices.push_back(std::move(device));
      ++id;
    }
  }
  ::closedir(directory);
  return !openedDevices.empty();
}

void startInputThread(linux_desktop::EventHandover& handover, std::function<void()> wakeMain) {
  wakeFd = UniqueFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  auto* input = new InputThread;
  input->handover = &handover;
  input->wakeMain = std::move(wakeMain);
  input->devices = std::move(openedDevices);
  input->nextId = static_cast<int>(input->devices.size());
  input->inotify = std::move(inotifyFd);
  input->keyboard = createKeyboard();
  publishDevices(input->devices);
  // What the user holds when the thread starts, so that the first events
  // carry the right flags.
  KeyBits down;
  bool capsLocked = false;
  for (const SharedDevice& device : input->devices) {
    down |= keysDown(device->state.get());
    capsLocked = capsLocked || capsLockLit(device->state.get());
  }
  input->translator.setModifiers(modifierStateOfKeys(down, capsLocked));
  for (const SharedDevice& device : input->devices) resync(*device);
  applyChords(*input);
  std::thread(serve, input).detach();
}

void claimChords(std::vector<SwallowChord> chords) {
  {
    std::lock_guard lock(sharedMutex);
    mailbox.chords = std::move(chords);
  }
  wakeInputThread();
}

void postKey(std::uint16_t key, bool down, FlagWord flags) {
  {
    std::lock_guard lock(sharedMutex);
    mailbox.posts.push_back({.key = key, .down = down, .flags = flags});
  }
  wakeInputThread();
}

void sendVerdicts(std::vector<TapVerdict> verdicts, CaughtUp caughtUp) {
  if (verdicts.empty() && caughtUp == CaughtUp::no) return;
  {
    std::lock_guard lock(sharedMutex);
    mailbox.verdicts.insert(mailbox.verdicts.end(), verdicts.begin(), verdicts.end());
    mailbox.caughtUp = mailbox.caughtUp || caughtUp == CaughtUp::yes;
  }
  wakeInputThread();
}

bool keyIsDownNow(std::uint16_t key) {
  const auto code = codeOfProtocolKey(key);
  return code && heldCount[*code].load() > 0;
}

FlagWord flagsNow() {
  KeyBits down;
  bool capsLocked = false;
  for (const SharedDevice& device : deviceSnapshot()) {
    down |= keysDown(device->state.get());
    capsLocked = capsLocked || capsLockLit(device->state.get());
  }
  return linux_desktop::flagWord(modifierStateOfKeys(down, capsLocked));
}

}  // namespace platform::evdev
