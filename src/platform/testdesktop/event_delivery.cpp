#include "platform/testdesktop/event_delivery.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace platform::testdesktop {
namespace {

// The keys that are down, one bit per key code. The tap callback asks about
// every held key on each key-down, so a query reads its bit without a lock;
// changes are made under inputMutex, in the order of the events.
class KeyBits {
 public:
  void set(std::uint16_t key, bool down) {
    if (down) {
      words_[key / 64].fetch_or(bitOf(key));
    } else {
      words_[key / 64].fetch_and(~bitOf(key));
    }
  }

  bool test(std::uint16_t key) const { return (words_[key / 64].load() & bitOf(key)) != 0; }

  // Each word goes from its old bits to its new ones in one store, so a key
  // that stays down is never seen up while the set is replaced.
  void assign(const std::set<std::uint16_t>& keys) {
    std::array<std::uint64_t, kWords> next{};
    for (const std::uint16_t key : keys) next[key / 64] |= bitOf(key);
    for (std::size_t index = 0; index < kWords; ++index) words_[index].store(next[index]);
  }

 private:
  static constexpr std::size_t kWords = 65536 / 64;
  static std::uint64_t bitOf(std::uint16_t key) { return std::uint64_t{1} << (key % 64); }
  std::array<std::atomic<std::uint64_t>, kWords> words_{};
};

std::mutex inputMutex;
bool allowTap = true;
TapCallback tapCallback = nullptr;  // null while no tap exists
std::uint64_t tapMask = 0;
bool tapAttached = false;
bool tapEnabled = false;
KeyBits keysDown;
FlagWord flags = 0;
std::vector<Event> delivered;
std::vector<Event> posted;

bool inMask(EventType type) {
  return type <= 63 && ((tapMask >> type) & 1U) != 0;
}

bool isKeyboard(EventType type) {
  return type == kEventKeyDown || type == kEventKeyUp || type == kEventFlagsChanged;
}

bool isButton(EventType type) {
  return type == kEventOtherMouseDown || type == kEventOtherMouseUp;
}

// The hardware state changes before the event reaches anyone.
void updateState(const Event& event) {
  if (event.type == kEventKeyDown) keysDown.set(static_cast<std::uint16_t>(event.keyCode), true);
  if (event.type == kEventKeyUp) keysDown.set(static_cast<std::uint16_t>(event.keyCode), false);
  flags = event.flags;
}

Json describeDelivered(const Event& event) {
  Json entry{{"type", event.type}};
  if (isKeyboard(event.type)) entry["code"] = event.keyCode;
  if (isButton(event.type)) entry["button"] = event.button;
  entry["flags"] = event.flags;
  entry["origin"] = event.origin == Origin::post ? "post" : "user";
  return entry;
}

Json describePosted(const Event& event) {
  return Json{
      {"code", event.keyCode}, {"down", event.type == kEventKeyDown}, {"flags", event.flags}};
}

Json takeRecords(std::vector<Event>& records, Json (*describe)(const Event&)) {
  Json events = Json::array();
  for (const Event& event : records) events.push_back(describe(event));
  records.clear();
  return events;
}

}  // namespace

void setTapAllowed(bool allowed) {
  std::lock_guard lock(inputMutex);
  allowTap = allowed;
}

bool tapAllowed() {
  std::lock_guard lock(inputMutex);
  return allowTap;
}

void installTap(std::uint64_t mask, TapCallback callback) {
  std::lock_guard lock(inputMutex);
  tapMask = mask;
  tapCallback = callback;
  tapAttached = false;
  tapEnabled = false;
}

void removeTap() {
  std::lock_guard lock(inputMutex);
  tapCallback = nullptr;
}

void attachTap() {
  std::lock_guard lock(inputMutex);
  tapAttached = true;
}

void setTapEnabled(bool enabled) {
  std::lock_guard lock(inputMutex);
  tapEnabled = enabled;
}

Delivery deliverEvent(const Event& event) {
  TapCallback callback = nullptr;
  {
    std::lock_guard lock(inputMutex);
    updateState(event);
    if (tapCallback != nullptr && tapAttached && tapEnabled && inMask(event.type)) {
      callback = tapCallback;
    }
  }
  Delivery result;
  if (callback != nullptr) {
    result.seen = true;
    Event handed = event;
    result.passed = callback(handed.type, &handed) != nullptr;
  }
  if (result.passed) {
    std::lock_guard lock(inputMutex);
    delivered.push_back(event);
  }
  return result;
}

bool disableTap(EventType pseudoType) {
  TapCallback callback = nullptr;
  {
    std::lock_guard lock(inputMutex);
    tapEnabled = false;
    if (tapAttached) callback = tapCallback;
  }
  if (callback != nullptr) {
    Event pseudo;
    pseudo.type = pseudoType;
    callback(pseudoType, &pseudo);
  }
  std::lock_guard lock(inputMutex);
  return tapEnabled;
}

void setKeysDown(const std::set<std::uint16_t>& keys) {
  std::lock_guard lock(inputMutex);
  keysDown.assign(keys);
}

bool keyIsDown(std::uint16_t key) {
  return keysDown.test(key);
}

void setFlagState(FlagWord word) {
  std::lock_guard lock(inputMutex);
  flags = word;
}

FlagWord flagState() {
  std::lock_guard lock(inputMutex);
  return flags;
}

void recordPosted(const Event& event) {
  std::lock_guard lock(inputMutex);
  posted.push_back(event);
}

Json takeDelivered() {
  std::lock_guard lock(inputMutex);
  return takeRecords(delivered, describeDelivered);
}

Json takePosted() {
  std::lock_guard lock(inputMutex);
  return takeRecords(posted, describePosted);
}

}  // namespace platform::testdesktop
