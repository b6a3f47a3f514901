// Start-up: from exec to "ready" on standard output, against a C++ program
// that only writes "ready"; and the helper's resident memory once it is ready
// and once it has answered its first en_US spell request. The helper runs as
// the parent starts it: no controller, so the desktop is empty and spelling
// uses the real dictionaries.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsToReady(const char* path) {
  const Clock::time_point start = Clock::now();
  ChildProcess child(path);
  const bool ready = child.readLine() == "ready";
  const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return ready ? elapsed : -1;
}

double median(std::vector<double> samples) {
  const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
  std::nth_element(samples.begin(), middle, samples.end());
  return *middle;
}

// The two programs start in turn, so that both see the same load. Time per
// iteration is the helper's; the counters give the median of both.
void BM_StartUp(benchmark::State& state) {
  std::vector<double> helperTimes, baselineTimes;
  for (auto _ : state) {
    helperTimes.push_back(millisecondsToReady(HELPER_PATH));
    baselineTimes.push_back(millisecondsToReady(READY_BASELINE_PATH));
    state.SetIterationTime(helperTimes.back() / 1e3);
  }
  if (std::ranges::min(helperTimes) < 0 || std::ranges::min(baselineTimes) < 0) {
    state.SkipWithError("a program did not say ready");
    return;
  }
  state.counters["helper_ms"] = median(helperTimes);
  state.counters["baseline_ms"] = median(baselineTimes);
}

void BM_ResidentMemory(benchmark::State& state) {
  for (auto _ : state) {
    ChildProcess helper(HELPER_PATH);
    ChildProcess baseline(READY_BASELINE_PATH);
    if (helper.readLine() != "ready" || baseline.readLine() != "ready") {
      state.SkipWithError("a program did not say ready");
      return;
    }
    state.counters["ready_mib"] = residentKib(helper.pid()) / 1024.0;
    state.counters["baseline_mib"] = residentKib(baseline.pid()) / 1024.0;
    helper.send(R"(spell 1 {"words":["Hello","wrold"],"langs":["en_US"]})"
                "\n");
    if (helper.readLine() != "spell 1 [true,false]") {
      state.SkipWithError("unexpected spell reply");
      return;
    }
    state.counters["spell_mib"] = residentKib(helper.pid()) / 1024.0;
  }
}

BENCHMARK(BM_StartUp)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResidentMemory)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
