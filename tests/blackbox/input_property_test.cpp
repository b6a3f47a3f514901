// The input monitor under random streams of key-downs, key-ups (some never
// seen by the tap), modifier changes, buttons, tap switch-offs and "swallow"
// replacements. Each event is checked against invariants, not expected
// transcripts:
// - every event the tap sees is reported by exactly one line of its own, and
//   is either delivered to the applications or swallowed, never both;
// - a key-down that was swallowed has its key-up swallowed, unless a stale
//   release came first; any other key-up passes;
// - a key reported down is reported up exactly once, by its real release or
//   by the stale release that a key-down, modifier change or switch-off
//   reveals, and that "ku" comes before the revealing event's own line;
// - after a stale release no key the desktop says is up counts as held: a
//   chord needing it is not completed by it.
// Streams are seeded; a failure names its seed. INPUT_PROPERTY_SEED=<n>
// runs that one stream alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "flag_bits.h"
#include "helper_process.h"

namespace {

using platform::Json;

constexpr std::uint64_t kModifierMask = kShift | kControl | kOption | kCommand | kFn;

constexpr std::uint64_t kFirstSeed = 1;
constexpr int kStreams = 24;
constexpr int kStepsPerStream = 300;

// Few keys and buttons, so that presses, repeats and chords meet often.
const std::vector<int> kKeys = {0, 1, 9, 12, 13, 36, 49, 76};
const std::vector<int> kButtons = {2, 3, 4};
const std::vector<std::uint64_t> kFlagWords = {0,
                                               kShift,
                                               kCommand,
                                               kCommand | kFn,
                                               kCommand | kShift,
                                               kCapsLock | kCommand,
                                               kControl | kOption,
                                               kCommand | 0x108,
                                               kFn,
                                               kCapsLock};

struct ChordModel {
  std::uint64_t mods = 0;
  std::set<int> keys;
  std::set<int> buttons;
};

bool modsMatch(const ChordModel& chord, std::uint64_t flags) {
  std::uint64_t down = flags & kModifierMask;
  if ((chord.mods & kFn) == 0) down &= ~kFn;
  return down == chord.mods;
}

bool includes(const std::set<int>& held, const std::set<int>& keys) {
  return std::includes(held.begin(), held.end(), keys.begin(), keys.end());
}

std::string keyList(const std::set<int>& keys) {
  std::string out;
  for (const int key : keys) out += (out.empty() ? "" : " ") + std::to_string(key);
  return "{" + out + "}";
}

// One stream against one helper. The model knows only what the desktop did
// and what the helper answered; the invariants are checked event by event.
class Stream {
 public:
  explicit Stream(std::uint64_t seed) : random_(seed) {}

  void run() {
    ASSERT_EQ(helper_.nextLine(), "ready");
    for (step_ = 0; step_ < kStepsPerStream && !testing::Test::HasFailure(); ++step_) {
      takeStep();
      checkDelivered();
    }
    if (testing::Test::HasFailure()) return;
    // Every key comes up unseen and the tap is switched off: nothing may stay
    // held.
    desktopDown_.clear();
    send({{"op", "keystate"}, {"down", Json::array()}});
    switchOff();
    EXPECT_EQ(reportedDown_, std::set<int>{}) << "keys stuck after a switch-off, " << where();
  }

 private:
  int pick(const std::vector<int>& values) { return values[below(values.size())]; }
  std::size_t below(std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
  }
  // Half the time a key and the modifiers of a chord in force, so that
  // chords match.
  int key() {
    if (!chords_.empty() && below(2) == 0) {
      const ChordModel& chord = chords_[below(chords_.size())];
      if (!chord.keys.empty()) return *std::next(chord.keys.begin(), below(chord.keys.size()));
    }
    return pick(kKeys);
  }
  std::uint64_t flags() {
    if (!chords_.empty() && below(2) == 0) {
      const std::uint64_t mods = chords_[below(chords_.size())].mods;
      return mods | (below(2) == 0 ? kCapsLock : 0);
    }
    return kFlagWords[below(kFlagWords.size())];
  }

  void takeStep() {
    const std::size_t roll = below(100);
    // Draws are made one statement at a time, so that a seed gives the same
    // stream whatever order a compiler evaluates arguments in.
    if (roll < 30) {
      const int code = key();
      keyDown(code, flags());
    } else if (roll < 50) {
      // Mostly a key that is down; sometimes one released unseen or never
      // pressed, whose key-up comes late.
      const bool heldOne = !desktopDown_.empty() && below(5) != 0;
      const int code =
          heldOne ? *std::next(desktopDown_.begin(), below(desktopDown_.size())) : pick(kKeys);
      keyUp(code, flags());
    } else if (roll < 60) {
      keysChangeUnseen();
    } else if (roll < 68) {
      modifierChange();
    } else if (roll < 80) {
      button(below(2) == 0);
    } else if (roll < 87) {
      switchOff();
    } else if (roll < 95) {
      replaceChords();
    } else {
      otherEvent();
    }
  }

  std::string where() const {
    std::ostringstream out;
    out << "step " << step_ << ", held " << keyList(reportedDown_) << ", swallowed "
        << keyList(swallowedDown_) << ", desktop down " << keyList(desktopDown_);
    return out.str();
  }

  Json send(const Json& request) {
    const Json reply = helper_.control(request);
    EXPECT_EQ(reply.value("ok", false), true) << request.dump() << " -> " << reply.dump();
    return reply;
  }

  // Sends an input event to the tap; returns whether it passed. The lines it
  // caused are left in lines_.
  bool deliver(const Json& request, Json deliveredAs) {
    const Json reply = send(request);
    EXPECT_EQ(reply.value("seen", false), true) << request.dump() << ", " << where();
    lines_ = helper_.takeLines();
    const bool passed = reply.value("passed", true);
    if (passed) expectedDelivered_.push_back(std::move(deliveredAs));
    return passed;
  }

  // The "ku" lines ahead of an event's own line must release exactly the held
  // keys that the desktop says are up, each once; the event's own line comes
  // last.
  void checkStaleReleases(const std::string& ownLine, const std::string& event) {
    std::set<int> expected;
    for (const int key : reportedDown_) {
      if (!desktopDown_.contains(key)) expected.insert(key);
    }
    ASSERT_FALSE(lines_.empty()) << event << " wrote nothing, " << where();
    EXPECT_EQ(lines_.back(), ownLine) << event << ", " << where();
    std::set<int> released;
    for (std::size_t index = 0; index + 1 < lines_.size(); ++index) {
      int key = -1;
      ASSERT_TRUE(std::sscanf(lines_[index].c_str(), "ku %d", &key) == 1 &&
                  lines_[index] == "ku " + std::to_string(key))
          << "unexpected line before " << ownLine << ": " << lines_[index] << ", " << where();
      EXPECT_TRUE(released.insert(key).second) << "key " << key << " released twice, " << where();
    }
    EXPECT_EQ(released, expected) << "stale releases before " << event << ", " << where();
    for (const int key : released) {
      reportedDown_.erase(key);
      swallowedDown_.erase(key);
    }
  }

  void keyDown(int key, std::uint64_t flagWord) {
    desktopDown_.insert(key);
    const Json request = {{"op", "key"}, {"down", true}, {"code", key}, {"flags", flagWord}};
    const bool passed =
        deliver(request, {{"type", 10}, {"code", key}, {"flags", flagWord}, {"origin", "user"}});
    flagState_ = flagWord;
    checkStaleReleases("kd " + std::to_string(key) + " " + std::to_string(flagWord),
                       request.dump());

    // A repeat of a swallowed key is swallowed; otherwise a key chord is
    // swallowed when its keys are held (this one counting) and its modifiers
    // match. Held means reported down and not released since: a key released
    // unseen must not complete a chord.
    bool swallow = swallowedDown_.contains(key);
    std::set<int> pressed = reportedDown_;
    pressed.insert(key);
    for (const ChordModel& chord : chords_) {
      swallow = swallow || (chord.buttons.empty() && chord.keys.contains(key) &&
                            includes(pressed, chord.keys) && modsMatch(chord, flagWord));
    }
    EXPECT_EQ(passed, !swallow) << request.dump() << ", " << where();
    reportedDown_.insert(key);
    if (!passed) swallowedDown_.insert(key);
  }

  void keyUp(int key, std::uint64_t flagWord) {
    desktopDown_.erase(key);
    const Json request = {{"op", "key"}, {"down", false}, {"code", key}, {"flags", flagWord}};
    const bool passed =
        deliver(request, {{"type", 11}, {"code", key}, {"flags", flagWord}, {"origin", "user"}});
    flagState_ = flagWord;
    // A key-up reports itself only: no stale release runs for it.
    EXPECT_EQ(lines_, std::vector<std::string>{"ku " + std::to_string(key)})
        << request.dump() << ", " << where();
    EXPECT_EQ(passed, !swallowedDown_.contains(key))
        << "the key-up of a swallowed key-down must be swallowed, any other passed; "
        << request.dump() << ", " << where();
    reportedDown_.erase(key);
    swallowedDown_.erase(key);
  }

  // Keys go up (or down) where the tap does not see it.
  void keysChangeUnseen() {
    if (!desktopDown_.empty() && below(4) != 0) {
      desktopDown_.erase(std::next(desktopDown_.begin(), below(desktopDown_.size())));
    } else {
      desktopDown_.insert(pick(kKeys));
    }
    send({{"op", "keystate"}, {"down", desktopDown_}});
  }

  void modifierChange() {
    const std::uint64_t flagWord = flags();
    const int code = 54 + static_cast<int>(below(8));
    const Json request = {{"op", "flags"}, {"code", code}, {"flags", flagWord}};
    const bool passed =
        deliver(request, {{"type", 12}, {"code", code}, {"flags", flagWord}, {"origin", "user"}});
    flagState_ = flagWord;
    EXPECT_TRUE(passed) << "a modifier change is never swallowed, " << where();
    checkStaleReleases("fl " + std::to_string(code) + " " + std::to_string(flagWord),
                       request.dump());
  }

  void button(bool down) {
    const int number = pick(kButtons);
    const std::uint64_t flagWord = flags();
    const Json request = {
        {"op", "button"}, {"down", down}, {"button", number}, {"flags", flagWord}};
    const bool passed = deliver(
        request,
        {{"type", down ? 25 : 26}, {"button", number}, {"flags", flagWord}, {"origin", "user"}});
    flagState_ = flagWord;
    EXPECT_EQ(lines_, std::vector<std::string>{(down ? "md " : "mu ") + std::to_string(number)})
        << request.dump() << ", " << where();
    if (down) {
      bool swallow = false;
      for (const ChordModel& chord : chords_) {
        swallow = swallow || (chord.buttons.contains(number) &&
                              includes(reportedDown_, chord.keys) && modsMatch(chord, flagWord));
      }
      EXPECT_EQ(passed, !swallow) << request.dump() << ", " << where();
      if (!passed) swallowedButtons_.insert(number);
    } else {
      EXPECT_EQ(passed, swallowedButtons_.erase(number) == 0) << request.dump() << ", " << where();
    }
  }

  void switchOff() {
    const Json request = {{"op", "disable"}, {"why", below(2) == 0 ? "timeout" : "user"}};
    const Json reply = send(request);
    EXPECT_EQ(reply.value("enabled", false), true) << "the tap stays off, " << where();
    lines_ = helper_.takeLines();
    checkStaleReleases("mods " + std::to_string(flagState_), request.dump());
  }

  void otherEvent() {
    const Json reply = send({{"op", "event"}, {"type", 22}});
    EXPECT_TRUE(reply.value("passed", false) && !reply.value("seen", true))
        << "an event the tap did not ask for passes unseen, " << where();
    expectedDelivered_.push_back({{"type", 22}, {"flags", flagState_}, {"origin", "user"}});
    EXPECT_EQ(helper_.takeLines(), std::vector<std::string>{}) << where();
  }

  // A new chord list, or now and then a text that must leave the list as it is.
  void replaceChords() {
    std::string line;
    if (below(8) == 0) {
      const char* invalid[] = {"swallow ", "swallow {}", "swallow [1]", "swallow [{]"};
      line = invalid[below(4)];
    } else {
      std::vector<ChordModel> next(below(4));
      Json list = Json::array();
      for (ChordModel& chord : next) {
        chord.mods = kFlagWords[below(kFlagWords.size())] & kModifierMask;
        if (below(3) == 0) chord.buttons.insert(pick(kButtons));
        const std::size_t keys = chord.buttons.empty() ? 1 + below(2) : below(2);
        for (std::size_t index = 0; index < keys; ++index) chord.keys.insert(pick(kKeys));
        list.push_back({{"mods", chord.mods}, {"keys", chord.keys}, {"buttons", chord.buttons}});
      }
      chords_ = std::move(next);
      line = "swallow " + list.dump();
    }
    helper_.sendLine(line);
    helper_.idle();
    EXPECT_EQ(helper_.takeLines(), std::vector<std::string>{}) << line << ", " << where();
  }

  // What got past the tap is exactly what passed, in order: nothing lost,
  // nothing swallowed leaked through.
  void checkDelivered() {
    // Compared as plain JSON: the order of members does not matter.
    const Json reply = send({{"op", "delivered"}});
    EXPECT_EQ(nlohmann::json::parse(reply["events"].dump()),
              nlohmann::json::parse(expectedDelivered_.dump()))
        << where();
    expectedDelivered_ = Json::array();
  }

  HelperProcess helper_;
  std::mt19937_64 random_;
  int step_ = 0;
  std::vector<std::string> lines_;
  std::set<int> desktopDown_;
  std::set<int> reportedDown_;
  std::set<int> swallowedDown_;
  std::set<int> swallowedButtons_;
  std::vector<ChordModel> chords_;
  std::uint64_t flagState_ = 0;
  Json expectedDelivered_ = Json::array();
};

std::vector<std::uint64_t> seeds() {
  if (const char* chosen = std::getenv("INPUT_PROPERTY_SEED")) {
    return {std::strtoull(chosen, nullptr, 10)};
  }
  std::vector<std::uint64_t> all;
  for (int index = 0; index < kStreams; ++index) all.push_back(kFirstSeed + index);
  return all;
}

TEST(InputProperty, RandomStreamsKeepTheInvariants) {
  for (const std::uint64_t seed : seeds()) {
    SCOPED_TRACE("seed " + std::to_string(seed) +
                 " (rerun with INPUT_PROPERTY_SEED=" + std::to_string(seed) + ")");
    Stream(seed).run();
    if (HasFailure()) return;
  }
}

}  // namespace
