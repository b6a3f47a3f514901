// The tap callback's cost per key-down, against the one write(2) of its "kd"
// line that it cannot do without. Standard output is a pipe that another
// thread drains, as the parent does.
//
// The figure takes events one at a time, as a user makes them: the reader has
// taken the previous line and sleeps in read(2) again, so each write wakes it.
// Single events on a shared machine are now and then preempted by other
// work, so the figure is the median per event; callback and write take turns,
// so that both see the same load. Two variants are reported beside it: events
// back to back (the reader then takes many lines per read), and events after
// an idle pause (caches cold, as between a user's keystrokes).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "input/input_state.h"
#include "input/swallow.h"
#include "input/tap_callback.h"
#include "platform/events.h"
#include "platform/json.h"
#include "platform/testdesktop/event_delivery.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kPressed = 12;  // q, held: an auto-repeat
constexpr platform::FlagWord kFlags = 256;
constexpr std::string_view kLine = "kd 12 256\n";
constexpr auto kIdlePause = std::chrono::microseconds(200);

// The pipe that stands in for the parent, and the thread that reads it.
class DrainedPipe {
 public:
  DrainedPipe() {
    if (::pipe(ends_) != 0) std::abort();
    std::thread([this] {
      reader_.store(::gettid());
      char chunk[64 * 1024];
      for (ssize_t got; (got = ::read(ends_[0], chunk, sizeof chunk)) > 0;) {
        drained_.fetch_add(static_cast<std::uint64_t>(got));
      }
    }).detach();
  }
  int writeEnd() const { return ends_[1]; }
  // Waits until the reader has taken every byte written so far and sleeps in
  // read(2) again, so that the next write has to wake it.
  void awaitDrained(std::uint64_t written) const {
    while (drained_.load() < written) {
    }
    while (!readerAsleep()) {
    }
  }

 private:
  bool readerAsleep() const {
    std::ifstream stat("/proc/self/task/" + std::to_string(reader_.load()) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t nameEnd = line.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'S';
  }

  int ends_[2];
  std::atomic<std::uint64_t> drained_{0};
  std::atomic<pid_t> reader_{0};
};

DrainedPipe& drainedPipe() {
  static DrainedPipe pipe;
  return pipe;
}

// Puts standard output on the drained pipe for the life of one benchmark
// run; the benchmark library's report goes to the real one in between.
class StdoutOnPipe {
 public:
  StdoutOnPipe() : saved_(::dup(STDOUT_FILENO)) {
    std::cout.flush();
    std::fflush(stdout);
    ::dup2(drainedPipe().writeEnd(), STDOUT_FILENO);
  }
  ~StdoutOnPipe() {
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
  }
  StdoutOnPipe(const StdoutOnPipe&) = delete;
  StdoutOnPipe& operator=(const StdoutOnPipe&) = delete;

 private:
  int saved_;
};

// 20 chords of a modifier and two keys, each naming the pressed key; none
// matches, since Command is not down.
std::string twentyChords() {
  auto list = platform::Json::array();
  for (int other = 0; other < 20; ++other) {
    list.push_back({{"mods", 0x100000}, {"keys", {kPressed, 50 + other}}});
  }
  return list.dump();
}

// Eight keys held, the pressed one among them, and all of them down as far as
// the desktop's key-state query is concerned.
void holdEightKeys() {
  const std::set<std::uint16_t> down = {0, 1, 2, 3, 5, 6, 7, kPressed};
  platform::testdesktop::setKeysDown(down);
  heldKeys.clear();
  swallowedKeys.clear();
  heldKeys.insert(down.begin(), down.end());
}

platform::UniqueEvent keyDownEvent() {
  setSwallow(twentyChords());
  holdEightKeys();
  platform::UniqueEvent event = platform::keyboardEventCreate(nullptr, kPressed, /*keyDown=*/true);
  platform::eventSetFlags(event.get(), kFlags);
  return event;
}

bool keysUnchanged() {
  return heldKeys.size() == 8 && swallowedKeys.empty();
}

void writeLine() {
  benchmark::DoNotOptimize(::write(STDOUT_FILENO, kLine.data(), kLine.size()));
}

double median(std::vector<double> samples) {
  const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
  std::nth_element(samples.begin(), middle, samples.end());
  return *middle;
}

// Events one at a time; state.range(0) is 1 for an idle pause after each.
// The counters give the median of both, in nanoseconds per event.
void BM_OneEventAtATime(benchmark::State& state) {
  const platform::UniqueEvent event = keyDownEvent();
  const bool idle = state.range(0) == 1;
  const StdoutOnPipe redirected;
  std::uint64_t written = 0;
  const auto timed = [&](auto&& work, std::vector<double>& samples) {
    const Clock::time_point start = Clock::now();
    work();
    samples.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    drainedPipe().awaitDrained(written += kLine.size());
    if (idle) std::this_thread::sleep_for(kIdlePause);
  };
  std::vector<double> callbackTimes, writeTimes;
  for (auto _ : state) {
    timed([&] { benchmark::DoNotOptimize(tapCallback(platform::kEventKeyDown, event.get())); },
          callbackTimes);
    timed(writeLine, writeTimes);
    state.SetIterationTime(callbackTimes.back() / 1e9);
  }
  if (!keysUnchanged()) state.SkipWithError("the keys changed");
  state.counters["callback_ns"] = median(callbackTimes);
  state.counters["write_ns"] = median(writeTimes);
}

void BM_CallbackBackToBack(benchmark::State& state) {
  const platform::UniqueEvent event = keyDownEvent();
  const StdoutOnPipe redirected;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tapCallback(platform::kEventKeyDown, event.get()));
  }
  if (!keysUnchanged()) state.SkipWithError("the keys changed");
}

void BM_WriteBackToBack(benchmark::State& state) {
  const StdoutOnPipe redirected;
  for (auto _ : state) writeLine();
}

BENCHMARK(BM_OneEventAtATime)->ArgName("idle")->Arg(0)->Iterations(20000)->UseManualTime();
BENCHMARK(BM_OneEventAtATime)->ArgName("idle")->Arg(1)->Iterations(2000)->UseManualTime();
BENCHMARK(BM_CallbackBackToBack)->Iterations(300000);
BENCHMARK(BM_WriteBackToBack)->Iterations(300000);

}  // namespace

BENCHMARK_MAIN();
